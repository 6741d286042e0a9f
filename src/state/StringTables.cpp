/*
 * Holds the interface texts as pairs of key and text, in a main set and an added set, each with
 * one key list and one entry list per language. detail::buildStringTable() picks the two entry
 * lists of a language and tableFrom() copies them into one map, which getLocalizedString() then
 * searches. Each list is a static inside its function, built at the first call, so it is ready
 * even when ApplicationState's own static tables ask for it during static initialisation. The key
 * lists play no part in that path, so keys and entries have to be kept in step by hand.
 */
#include "state/StringTables.h"

// Translator notes:
// - Every "$" of the English text must appear in the translation too (callers replace each one
//   by a player name or a number).
// - Keep the line breaks and the blanks around them as the English text has them; the labels
//   in the scenes are laid out for that.
// - "label_not_found" stays "LABEL NOT FOUND!" in every language: it marks a missing key.

namespace tov {

// The keys of the main set, without texts. tableFrom() never reads this list, so a key added here
// alone has no text and getLocalizedString() answers "LABEL NOT FOUND!" for it. A new key of this
// set needs a line here and an entry in the English, German and Portuguese lists below. Renaming
// one also means changing the places that ask for it by name, such as the stringKey of a
// LocalizedText.
const std::vector<std::string>& localizedStringKeys() {
    // Mind the comma after each key: C++ joins neighbouring string literals, so without it
    // "play_button" and "legal_button" would quietly become the single key
    // "play_buttonlegal_button" and the list would be one shorter. Lookups compare keys exactly,
    // capitals included, so "Player" and "waiting_for_host_to_setup_AR" must be written just like
    // this wherever they are used.
    static const std::vector<std::string> keys = {
        "label_not_found",
        "play_button",
        "legal_button",
        "single_player",
        "host_multiplayer",
        "join_multiplayer",
        "control_mode",
        "tap_on_target",
        "aim_on_target",
        "waiting_for_host_to_start",
        "waiting_for_host_to_setup_AR",
        "join_a_game",
        "host_wait_for_players",
        "start_game",
        "select_level",
        "level_easy",
        "level_medium",
        "level_hard",
        "level_locked",
        "button_start",
        "button_cancel",
        "button_quit",
        "button_reset",
        "button_play_again",
        "button_yes",
        "button_no",
        "button_ok",
        "setup_ar_big_text",
        "share_arworld_yes_text",
        "share_arworld_no_text",
        "help_hint_text",
        "help_hint_network_text",
        "wait_for_other_clients_cheer_text",
        "wait_for_other_clients_text",
        "game_over",
        "game_result_score",
        "game_result_highest_score",
        "game_result_your_stats",
        "game_result_found_objects",
        "game_result_final_ranking",
        "game_result_time",
        "game_action_another_player_found",
        "game_action_score",
        "game_action_skip_single_player",
        "game_action_skip_multiplayer",
        "game_action_quit",
        "game_action_player_is_ready",
        "game_action_player_wait",
        "game_network_error",
        "Player",
        "ar_not_available",
        "amount_of_targets_title",
        "error_client_low_version",
        "error_host_low_version",
        "back_button",
        "consent_ads_title",
        "consent_ads_description_yes",
        "consent_ads_description_no",
        "game_eastern_all_eggs_found",
    };
    // The static lives on after the call, so a caller may keep the reference; storing the result
    // in a plain vector instead copies all 59 strings.
    return keys;
}

// The main English texts. The table made from them is in use from the start, before
// setGameLanguage() is first called, and buildStringTable() also picks them for a language value
// it has no case for. They do not back up the other languages key by key: an entry missing in the
// German list shows "LABEL NOT FOUND!" in German, even though it is present here.
const std::vector<StringEntry>& englishStringEntries() {
    // Long texts are split into neighbouring literals that the language joins without adding
    // anything, so the blank at the end of a piece matters: "plane to " followed by "continue."
    // reads "plane to continue.", and without it "plane tocontinue.". Four texts of this list
    // carry a "$": level_locked, game_action_another_player_found, game_action_player_is_ready and
    // game_action_player_wait. With "12", level_locked becomes "You need 12 medals to unlock this
    // level". Other numbers, such as the 100 seconds for skipping a target, are fixed words of the
    // text and have to be edited by hand in each language.
    static const std::vector<StringEntry> entries = {
        {"label_not_found", "LABEL NOT FOUND!"},
        {"play_button", "PLAY"},
        {"legal_button", "LEGAL & PRIVACY"},
        {"single_player", "SINGLE PLAYER"},
        {"host_multiplayer", "HOST MULTIPLAYER"},
        {"join_multiplayer", "JOIN MULTIPLAYER"},
        {"control_mode", "Control mode"},
        {"tap_on_target", "Tap on target"},
        {"aim_on_target", "Aim on target"},
        {"waiting_for_host_to_start", "Waiting for host to start the game..."},
        {"waiting_for_host_to_setup_AR", "Waiting for host to setup AR environment..."},
        {"join_a_game", "Join a game"},
        {"host_wait_for_players", "Hosting a game \n wait for players..."},
        {"start_game", "START GAME"},
        {"select_level", "SELECT LEVEL"},
        {"level_easy", "EASY LEVEL"},
        {"level_medium", "MEDIUM LEVEL"},
        {"level_hard", "HARD LEVEL"},
        {"level_locked", "You need $ medals to unlock this level"},
        {"button_start", "START"},
        {"button_cancel", "CANCEL"},
        {"button_quit", "QUIT"},
        {"button_reset", "RESET"},
        {"button_play_again", "PLAY AGAIN"},
        {"button_yes", "YES"},
        {"button_no", "NO"},
        {"button_ok", "OK"},
        {"setup_ar_big_text",
         "Point at a flat surface to create your game area! \n Tap the best detected plane to "
         "continue."},
        {"share_arworld_yes_text",
         "Share world data with other players \n\n (only compatible with devices running iOS 12)"},
        {"share_arworld_no_text",
         "Don't share world data \n\n (every player sets up their own game area)"},
        {"help_hint_text",
         "Find the object shown in the preview and tap on it! \n\n Drag to move the view and "
         "look around. \n The faster you find it, the more points you get."},
        {"help_hint_network_text",
         "All devices must be connected to the same Wi-Fi network. \n\n Sometimes it might take a "
         "while to see other players or games. \n Feel free to chat with your friends while you "
         "wait :)"},
        {"wait_for_other_clients_cheer_text", "Great!"},
        {"wait_for_other_clients_text", "Waiting for other players..."},
        {"game_over", "GAME OVER!"},
        {"game_result_score", "Score"},
        {"game_result_highest_score", "Highest"},
        {"game_result_your_stats", "Your stats"},
        {"game_result_found_objects", "Found objects"},
        {"game_result_final_ranking", "Final Ranking"},
        {"game_result_time", "Time"},
        {"game_action_another_player_found", "Oh no! $ found it"},
        {"game_action_score", "Yeah!! You found it!"},
        {"game_action_skip_single_player",
         "Are you sure you want to skip this target?\n\nThis will cost you 100 seconds!"},
        {"game_action_skip_multiplayer",
         "Are you sure you want to skip this target? \n\n Other players will have to vote to skip "
         "it too."},
        {"game_action_quit", "Are you sure you want to exit the game?"},
        {"game_action_player_is_ready", "$ is ready!"},
        {"game_action_player_wait", "Waiting for $"},
        {"game_network_error",
         "Uh oh - something went wrong with your network.\nSorry, but we have to quit the "
         "game.\n\nPlease restart it from the main menu."},
        {"Player", "Player"},
        {"ar_not_available", "Oh no! ARKit is not available on your device."},
        {"amount_of_targets_title", "NUMBER OF TARGETS"},
        {"error_client_low_version",
         "THERE IS A PLAYER WITH A LOWER VERSION OF THE GAME. \n PLEASE UPDATE IT FOR A BETTER "
         "EXPERIENCE"},
        {"error_host_low_version",
         "It wasn't possible to connect to the server. \nPlease check if the host has the latest "
         "version of the game installed and try again."},
        {"back_button", "BACK"},
        {"consent_ads_title",
         "Welcome to Tovalinn AR! \nBefore we start, please choose one of the options below. You "
         "can change your mind anytime in the game settings."},
        {"consent_ads_description_yes", "I accept my data to be used for better ad experience"},
        {"consent_ads_description_no", "I don't want my data used for more specific ads"},
        {"game_eastern_all_eggs_found", "Great! You have found all hidden eggs in this level!"},
    };
    // tableFrom() copies these pairs into a std::map, which sorts by key, so the order of the
    // entries has no effect on lookups. Keeping the order of the key list just makes it easy to
    // hold the languages side by side and spot a gap.
    return entries;
}

// The main German texts, which end up in germanStrings and are shown after
// setGameLanguage(SelectedLanguage::GERMAN). The list must hold the same keys as the English one,
// "label_not_found" among them: getLocalizedString() fetches that entry with at(), which throws
// when it is absent, so a table without it would turn a mistyped key into an exception.
const std::vector<StringEntry>& germanStringEntries() {
    // The texts address the player informally ("du", "dein", "Richte", "Tippe"), and a new one
    // should keep that tone. A "$" may stand wherever German word order wants it, since
    // replacePlaceholder() looks for the character and not for a position: "Warte auf $" with
    // "Ana" gives "Warte auf Ana". Umlauts are typed as plain characters and not as escapes, so an
    // editor that saves the file in another encoding would change what the player reads.
    static const std::vector<StringEntry> entries = {
        {"label_not_found", "LABEL NOT FOUND!"},
        {"play_button", "SPIELEN"},
        {"legal_button", "RECHTLICHES & DATENSCHUTZ"},
        {"single_player", "EINZELSPIELER"},
        {"host_multiplayer", "MEHRSPIELER HOSTEN"},
        {"join_multiplayer", "MEHRSPIELER BEITRETEN"},
        {"control_mode", "Steuerungsmodus"},
        {"tap_on_target", "Ziel antippen"},
        {"aim_on_target", "Ziel anvisieren"},
        {"waiting_for_host_to_start", "Warte, bis der Host das Spiel startet..."},
        {"waiting_for_host_to_setup_AR", "Warte, bis der Host die AR-Umgebung eingerichtet hat..."},
        {"join_a_game", "Einem Spiel beitreten"},
        {"host_wait_for_players", "Spiel wird gehostet \n warte auf Spieler..."},
        {"start_game", "SPIEL STARTEN"},
        {"select_level", "LEVEL WÄHLEN"},
        {"level_easy", "LEICHTES LEVEL"},
        {"level_medium", "MITTLERES LEVEL"},
        {"level_hard", "SCHWERES LEVEL"},
        {"level_locked", "Du brauchst $ Medaillen, um dieses Level freizuschalten"},
        {"button_start", "STARTEN"},
        {"button_cancel", "ABBRECHEN"},
        {"button_quit", "BEENDEN"},
        {"button_reset", "NEU STARTEN"},
        {"button_play_again", "NEU STARTEN"},
        {"button_yes", "JA"},
        {"button_no", "NEIN"},
        {"button_ok", "OK"},
        {"setup_ar_big_text",
         "Richte dein Gerät auf eine ebene Fläche, um deinen Spielbereich zu erstellen! \n Tippe "
         "auf die am besten erkannte Fläche, um fortzufahren."},
        {"share_arworld_yes_text",
         "Weltdaten mit anderen Spielern teilen \n\n (nur mit Geräten mit iOS 12 kompatibel)"},
        {"share_arworld_no_text",
         "Weltdaten nicht teilen \n\n (jeder Spieler richtet seinen eigenen Spielbereich ein)"},
        {"help_hint_text",
         "Finde das Objekt aus der Vorschau und tippe darauf! \n\n Ziehe, um die Ansicht zu "
         "bewegen und dich umzusehen. \n Je schneller du es findest, desto mehr Punkte bekommst "
         "du."},
        {"help_hint_network_text",
         "Alle Geräte müssen mit demselben WLAN verbunden sein. \n\n Manchmal dauert es eine "
         "Weile, bis andere Spieler oder Spiele angezeigt werden. \n Chatte doch mit deinen "
         "Freunden, während du wartest :)"},
        {"wait_for_other_clients_cheer_text", "Super!"},
        {"wait_for_other_clients_text", "Warte auf andere Spieler..."},
        {"game_over", "SPIEL VORBEI!"},
        {"game_result_score", "Punkte"},
        {"game_result_highest_score", "Bestwert"},
        {"game_result_your_stats", "Deine Statistik"},
        {"game_result_found_objects", "Punkte"},
        {"game_result_final_ranking", "Endstand"},
        {"game_result_time", "Zeit"},
        {"game_action_another_player_found", "Oh nein! $ hat es gefunden"},
        {"game_action_score", "Juhu!! Du hast es gefunden!"},
        {"game_action_skip_single_player",
         "Willst du dieses Ziel wirklich überspringen?\n\nDas kostet dich 100 Sekunden!"},
        {"game_action_skip_multiplayer",
         "Willst du dieses Ziel wirklich überspringen? \n\n Die anderen Spieler müssen ebenfalls "
         "für das Überspringen stimmen."},
        {"game_action_quit", "Willst du das Spiel wirklich verlassen?"},
        {"game_action_player_is_ready", "$ ist bereit!"},
        {"game_action_player_wait", "Warte auf $"},
        {"game_network_error",
         "Oje - mit deinem Netzwerk ist etwas schiefgelaufen.\nLeider müssen wir das Spiel "
         "beenden.\n\nBitte starte es im Hauptmenü neu."},
        {"Player", "Spieler"},
        {"ar_not_available", "Oh nein! ARKit ist auf deinem Gerät nicht verfügbar."},
        {"amount_of_targets_title", "ANZAHL DER ZIELE"},
        {"error_client_low_version",
         "EIN SPIELER HAT EINE ÄLTERE VERSION DES SPIELS. \n BITTE AKTUALISIERE SIE FÜR EIN "
         "BESSERES SPIELERLEBNIS"},
        {"error_host_low_version",
         "Die Verbindung zum Server ist fehlgeschlagen. \nBitte prüfe, ob beim Host die neueste "
         "Version des Spiels installiert ist, und versuche es erneut."},
        {"back_button", "ZURÜCK"},
        {"consent_ads_title",
         "Willkommen bei Tovalinn AR! \nBevor es losgeht, wähle bitte eine der folgenden "
         "Optionen. Du kannst deine Entscheidung jederzeit in den Spieleinstellungen ändern."},
        {"consent_ads_description_yes",
         "Ich bin einverstanden, dass meine Daten für passendere Werbung genutzt werden"},
        {"consent_ads_description_no",
         "Ich möchte nicht, dass meine Daten für gezieltere Werbung genutzt werden"},
        {"game_eastern_all_eggs_found",
         "Super! Du hast alle versteckten Eier in diesem Level gefunden!"},
    };
    return entries;
}

// The main Portuguese texts, which end up in portugueseStrings. gameLanguageFor() knows a single
// Portuguese system language, so this one list serves all its speakers. The wording is Brazilian
// ("você", "controle", "compartilhar"), and new texts should follow it so that the menus do not
// mix two variants.
const std::vector<StringEntry>& portugueseStringEntries() {
    // Augmented reality is "RA" in running text here, as in "ambiente de RA", while the names
    // "Tovalinn AR" and "ARKit" stay as they are; the German list keeps "AR" throughout. The host
    // of a game is "anfitrião" in each text that mentions one, so the waiting messages and the
    // connection error speak of the same person. Accented letters are typed directly, as the
    // umlauts are in the German list.
    static const std::vector<StringEntry> entries = {
        {"label_not_found", "LABEL NOT FOUND!"},
        {"play_button", "JOGAR"},
        {"legal_button", "TERMOS E PRIVACIDADE"},
        {"single_player", "UM JOGADOR"},
        {"host_multiplayer", "HOSPEDAR MULTIJOGADOR"},
        {"join_multiplayer", "ENTRAR NO MULTIJOGADOR"},
        {"control_mode", "Modo de controle"},
        {"tap_on_target", "Toque no alvo"},
        {"aim_on_target", "Mire no alvo"},
        {"waiting_for_host_to_start", "Aguardando o anfitrião iniciar o jogo..."},
        {"waiting_for_host_to_setup_AR",
         "Aguardando o anfitrião configurar o ambiente de RA..."},
        {"join_a_game", "Entrar em um jogo"},
        {"host_wait_for_players", "Hospedando um jogo \n aguardando jogadores..."},
        {"start_game", "INICIAR JOGO"},
        {"select_level", "SELECIONAR NÍVEL"},
        {"level_easy", "NÍVEL FÁCIL"},
        {"level_medium", "NÍVEL MÉDIO"},
        {"level_hard", "NÍVEL DIFÍCIL"},
        {"level_locked", "Você precisa de $ medalhas para desbloquear este nível"},
        {"button_start", "INICIAR"},
        {"button_cancel", "CANCELAR"},
        {"button_quit", "SAIR"},
        {"button_reset", "REINICIAR"},
        {"button_play_again", "JOGAR NOVAMENTE"},
        {"button_yes", "SIM"},
        {"button_no", "NÃO"},
        {"button_ok", "OK"},
        {"setup_ar_big_text",
         "Aponte para uma superfície plana para criar sua área de jogo! \n Toque no melhor plano "
         "detectado para continuar."},
        {"share_arworld_yes_text",
         "Compartilhar dados do mundo com outros jogadores \n\n (compatível apenas com "
         "dispositivos com iOS 12)"},
        {"share_arworld_no_text",
         "Não compartilhar dados do mundo \n\n (cada jogador configura a sua própria área de "
         "jogo)"},
        {"help_hint_text",
         "Encontre o objeto mostrado na prévia e toque nele! \n\n Arraste para mover a visão e "
         "olhar ao redor. \n Quanto mais rápido você o encontrar, mais pontos vai ganhar."},
        {"help_hint_network_text",
         "Todos os dispositivos precisam estar conectados à mesma rede Wi-Fi. \n\n Às vezes pode "
         "demorar um pouco para ver outros jogadores ou jogos. \n Aproveite para conversar com "
         "seus amigos enquanto espera :)"},
        {"wait_for_other_clients_cheer_text", "Ótimo!"},
        {"wait_for_other_clients_text", "Aguardando outros jogadores..."},
        {"game_over", "FIM DE JOGO!"},
        {"game_result_score", "Pontuação"},
        {"game_result_highest_score", "Recorde"},
        {"game_result_your_stats", "Suas estatísticas"},
        {"game_result_found_objects", "Objetos encontrados"},
        {"game_result_final_ranking", "Classificação final"},
        {"game_result_time", "Tempo"},
        {"game_action_another_player_found", "Ah, não! $ encontrou"},
        {"game_action_score", "Isso!! Você encontrou!"},
        {"game_action_skip_single_player",
         "Tem certeza de que deseja pular este alvo?\n\nIsso vai custar 100 segundos!"},
        {"game_action_skip_multiplayer",
         "Tem certeza de que deseja pular este alvo? \n\n Os outros jogadores também terão que "
         "votar para pulá-lo."},
        {"game_action_quit", "Tem certeza de que deseja sair do jogo?"},
        {"game_action_player_is_ready", "$ está pronto!"},
        {"game_action_player_wait", "Aguardando $"},
        {"game_network_error",
         "Ops - algo deu errado com a sua rede.\nDesculpe, mas precisamos encerrar o "
         "jogo.\n\nReinicie-o pelo menu principal."},
        {"Player", "Player"},
        {"ar_not_available", "Ah, não! O ARKit não está disponível no seu dispositivo."},
        {"amount_of_targets_title", "NÚMERO DE ALVOS"},
        {"error_client_low_version",
         "HÁ UM JOGADOR COM UMA VERSÃO ANTERIOR DO JOGO. \n ATUALIZE-O PARA UMA EXPERIÊNCIA "
         "MELHOR"},
        {"error_host_low_version",
         "Não foi possível conectar ao servidor. \nVerifique se o anfitrião tem a versão mais "
         "recente do jogo instalada e tente novamente."},
        {"back_button", "VOLTAR"},
        {"consent_ads_title",
         "Bem-vindo ao Tovalinn AR! \nAntes de começar, escolha uma das opções abaixo. Você pode "
         "mudar de ideia a qualquer momento nas configurações do jogo."},
        {"consent_ads_description_yes",
         "Aceito que meus dados sejam usados para uma experiência de anúncios melhor"},
        {"consent_ads_description_no",
         "Não quero que meus dados sejam usados para anúncios mais específicos"},
        {"game_eastern_all_eggs_found",
         "Ótimo! Você encontrou todos os ovos escondidos neste nível!"},
    };
    // As with the other lists, the maps take copies of key and text once, when ApplicationState's
    // tables are built. Later lookups read the maps and do not come back here.
    return entries;
}

// ----------------------------------------------------------------------------------- added keys
// Texts the player sees that the 59 keys above do not cover. The same notes hold.

const std::vector<std::string>& addedStringKeys() {
    // These 30 keys join the 59 of the main set, which makes 89 in each language's map. The names
    // must not repeat one of the main set, because tableFrom() inserts that set first and would
    // drop the second entry without a word. The eleven keys from "saving_off_disk_full" to
    // "saving_off_memory_only" are also written out in kReasons of the save notice. If the two
    // spellings drift apart, reasonKey() still returns its key, but the lookup fails and the
    // banner reads "Progress is not being saved: LABEL NOT FOUND!".
    static const std::vector<std::string> keys = {
        "settings_music",
        "settings_sound",
        "settings_ar",
        "settings_player_name",
        "player_default_name",
        "button_on",
        "button_off",
        "button_reset_eggs",
        "button_world_share",
        "legal_page_text",
        "egg_found",
        "countdown_go",
        "saving_off",
        "saving_off_reason",
        "saving_off_disk_full",
        "saving_off_locked",
        "saving_off_read_only",
        "saving_off_cannot_open",
        "saving_off_out_of_memory",
        "saving_off_disk_error",
        "saving_off_damaged",
        "saving_off_cannot_write",
        "saving_off_no_folder",
        "saving_off_closed",
        "saving_off_memory_only",
        "settings_graphics",
        "quality_auto",
        "quality_low",
        "quality_medium",
        "quality_high",
    };
    return keys;
}

// English texts of the added set, merged behind the main English list. The eleven reasons read the
// same as the settings store's own wording, yet they are separate strings: reasonKey() compares
// the store's reason with the literals in kReasons, not with these texts. Rewording one here
// changes what the player sees and leaves the matching alone.
const std::vector<StringEntry>& englishAddedEntries() {
    // "saving_off" stands alone as the headline for a reason without a key, while
    // "saving_off_reason" needs its "$" filled with one of the reasons below it. Those reasons
    // therefore start in lower case and end without a full stop, as they continue the sentence
    // after the colon. "legal_page_text" tells the player what the game stores and what it sends
    // to its web host, so a change to either has to be carried into this text in all three
    // languages. Its "\n\n" pairs make the empty lines between the paragraphs.
    static const std::vector<StringEntry> entries = {
        {"settings_music", "Music"},
        {"settings_sound", "Sound"},
        {"settings_ar", "AR mode"},
        {"settings_player_name", "Player name"},
        {"player_default_name", "Player"},
        {"button_on", "ON"},
        {"button_off", "OFF"},
        {"button_reset_eggs", "RESET EGGS"},
        {"button_world_share", "AR+"},
        {"legal_page_text",
         "Tovalinn AR\n\nA game of finding things in little worlds.\n\nThe game keeps its "
         "settings, high scores and found eggs on this computer only. It shows no advertising. "
         "Announcements are read from the game's web host, and starting a level tells it which "
         "level was played (nothing else)."},
        {"egg_found", "Egg found!"},
        {"countdown_go", "GO!"},
        {"saving_off", "Progress is not being saved"},
        {"saving_off_reason", "Progress is not being saved: $"},
        {"saving_off_disk_full", "the disk is full"},
        {"saving_off_locked", "the settings file is locked by another program"},
        {"saving_off_read_only", "the settings file is read-only"},
        {"saving_off_cannot_open", "the settings file cannot be opened"},
        {"saving_off_out_of_memory", "the game is out of memory"},
        {"saving_off_disk_error", "the disk reports an error"},
        {"saving_off_damaged", "the settings file is damaged"},
        {"saving_off_cannot_write", "the settings file cannot be written"},
        {"saving_off_no_folder", "the settings folder cannot be created"},
        {"saving_off_closed", "the settings are closed"},
        {"saving_off_memory_only", "the settings are kept in memory only"},
        {"settings_graphics", "Graphics"},
        {"quality_auto", "AUTO"},
        {"quality_low", "LOW"},
        {"quality_medium", "MEDIUM"},
        {"quality_high", "HIGH"},
    };
    // Capitals belong to the texts themselves: getLocalizedString() returns "ON" or "AUTO" just as
    // written, so a new button text has to be typed in the case it should have.
    return entries;
}

// German texts of the added set. buildStringTable() hands them to tableFrom() together with
// germanStringEntries(), so a key left out here is missing from the German table only, and the gap
// shows up only when the game runs in German.
const std::vector<StringEntry>& germanAddedEntries() {
    // The reasons begin with a capital, unlike the English ones, because each is a full sentence
    // after the colon: "Dein Fortschritt wird nicht gespeichert: Der Datenträger ist voll".
    // replacePlaceholder() inserts the reason unchanged, so its first letter has to be right in
    // the entry itself. The quality names are bare forms ("NIEDRIG", "MITTEL", "HOCH") that stand
    // alone on a control; the level names of the main list are inflected ("MITTLERES LEVEL") and
    // cannot be swapped with them.
    static const std::vector<StringEntry> entries = {
        {"settings_music", "Musik"},
        {"settings_sound", "Soundeffekte"},
        {"settings_ar", "AR-Modus"},
        {"settings_player_name", "Spielername"},
        {"player_default_name", "Spieler"},
        {"button_on", "AN"},
        {"button_off", "AUS"},
        {"button_reset_eggs", "EIER ZURÜCKSETZEN"},
        {"button_world_share", "AR+"},
        {"legal_page_text",
         "Tovalinn AR\n\nEin Spiel, in dem du Dinge in kleinen Welten findest.\n\nDas Spiel "
         "speichert seine Einstellungen, Bestwerte und gefundenen Eier nur auf diesem Computer. "
         "Es zeigt keine Werbung. Ankündigungen liest es vom Webserver des Spiels, und beim Start "
         "eines Levels erfährt dieser, welches Level gespielt wird (sonst nichts)."},
        {"egg_found", "Ei gefunden!"},
        {"countdown_go", "LOS!"},
        {"saving_off", "Dein Fortschritt wird nicht gespeichert"},
        {"saving_off_reason", "Dein Fortschritt wird nicht gespeichert: $"},
        {"saving_off_disk_full", "Der Datenträger ist voll"},
        {"saving_off_locked", "Die Einstellungsdatei ist von einem anderen Programm gesperrt"},
        {"saving_off_read_only", "Die Einstellungsdatei ist schreibgeschützt"},
        {"saving_off_cannot_open", "Die Einstellungsdatei lässt sich nicht öffnen"},
        {"saving_off_out_of_memory", "Dem Spiel geht der Arbeitsspeicher aus"},
        {"saving_off_disk_error", "Der Datenträger meldet einen Fehler"},
        {"saving_off_damaged", "Die Einstellungsdatei ist beschädigt"},
        {"saving_off_cannot_write", "Die Einstellungsdatei lässt sich nicht beschreiben"},
        {"saving_off_no_folder", "Der Ordner für die Einstellungen lässt sich nicht anlegen"},
        {"saving_off_closed", "Die Einstellungen sind geschlossen"},
        {"saving_off_memory_only", "Die Einstellungen liegen nur im Arbeitsspeicher"},
        {"settings_graphics", "Grafik"},
        {"quality_auto", "AUTO"},
        {"quality_low", "NIEDRIG"},
        {"quality_medium", "MITTEL"},
        {"quality_high", "HOCH"},
    };
    return entries;
}

// Portuguese texts of the added set, merged behind portugueseStringEntries(). The notes on
// Brazilian wording and on "RA" hold here as well: the setting is "Modo RA" and the sharing button
// "RA+".
const std::vector<StringEntry>& portugueseAddedEntries() {
    // The reasons stay in lower case here, as in English, and read on after the colon: "Seu
    // progresso não está sendo salvo: o disco está cheio". The quality names are feminine
    // ("BAIXA", "MÉDIA", "ALTA"), as a word like "qualidade" asks for, while the level names of
    // the main list follow the masculine "nível" ("NÍVEL MÉDIO"). So one text cannot serve for
    // both, although English uses the word "MEDIUM" in each.
    static const std::vector<StringEntry> entries = {
        {"settings_music", "Música"},
        {"settings_sound", "Efeitos sonoros"},
        {"settings_ar", "Modo RA"},
        {"settings_player_name", "Nome do jogador"},
        {"player_default_name", "Jogador"},
        {"button_on", "LIGADO"},
        {"button_off", "DESLIGADO"},
        {"button_reset_eggs", "ZERAR OVOS"},
        {"button_world_share", "RA+"},
        {"legal_page_text",
         "Tovalinn AR\n\nUm jogo de encontrar coisas em pequenos mundos.\n\nO jogo guarda suas "
         "configurações, recordes e ovos encontrados apenas neste computador. Ele não mostra "
         "anúncios. Os avisos são lidos do servidor web do jogo, e ao iniciar um nível ele "
         "informa apenas qual nível foi jogado (nada mais)."},
        {"egg_found", "Ovo encontrado!"},
        {"countdown_go", "JÁ!"},
        {"saving_off", "Seu progresso não está sendo salvo"},
        {"saving_off_reason", "Seu progresso não está sendo salvo: $"},
        {"saving_off_disk_full", "o disco está cheio"},
        {"saving_off_locked", "o arquivo de configurações está bloqueado por outro programa"},
        {"saving_off_read_only", "o arquivo de configurações é somente leitura"},
        {"saving_off_cannot_open", "não é possível abrir o arquivo de configurações"},
        {"saving_off_out_of_memory", "o jogo está sem memória"},
        {"saving_off_disk_error", "o disco informa um erro"},
        {"saving_off_damaged", "o arquivo de configurações está danificado"},
        {"saving_off_cannot_write", "não é possível gravar o arquivo de configurações"},
        {"saving_off_no_folder", "não é possível criar a pasta de configurações"},
        {"saving_off_closed", "as configurações estão fechadas"},
        {"saving_off_memory_only", "as configurações ficam apenas na memória"},
        {"settings_graphics", "Gráficos"},
        {"quality_auto", "AUTO"},
        {"quality_low", "BAIXA"},
        {"quality_medium", "MÉDIA"},
        {"quality_high", "ALTA"},
    };
    // A further language would need two lists like these, a value in SelectedLanguage, a case in
    // buildStringTable(), a table in ApplicationState and a branch in setGameLanguage(). Without
    // the case or the branch the code falls back to English silently.
    return entries;
}

} // namespace tov
