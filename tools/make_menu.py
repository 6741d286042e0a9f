#!/usr/bin/env python3
"""Writes the main menu scene (assets/scenes/MainMenu.json); the boot scene Boot.json is written by hand.

Run from the repository root:  python3 tools/make_menu.py
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import catalogue  # noqa: E402
from uibuild import (action, button, icon_button, image, label, rect, save_notice, sound_or_none, stretch,  # noqa: E402
                     text, ui)

ASSETS = os.path.join(os.path.dirname(__file__), "..", "assets")
C = "MainMenuCanvas"
MM = "MainMenu"
INK = (0.16, 0.14, 0.2, 1)
CREAM = (1.0, 0.97, 0.9, 0.97)
DARK = (0.08, 0.1, 0.16, 0.72)


def one_line(obj):
    """A label that never wraps (the name field's text)."""
    obj["components"][1]["wrap"] = False
    return obj


def call(method, arg=None, target=C, component=MM):
    return action(target, component, method, arg)


def card(name, size, children, active=False, col=CREAM):
    # The dimmed backdrop catches the pointer: what lies below a card cannot be pressed through it.
    return ui(name, stretch(), [image((0, 0, 0, 0.3))], [
        ui("Card", rect(size=size), [image(col, "panel_cream", sliced=(48, 48, 48, 48))], children)], active=active)


def back_button(method="backToStartMenu"):
    return icon_button("Back Button", rect((0, 1), None, (0, 1), (20, -20), (110, 110)), [call(method)], "icon_back")


def page_dots(count):
    """The level pages' indicator: one dot per page in a row (the menu tints the page shown)."""
    dots = []
    for i in range(count):
        dots.append(ui("Dot %d" % (i + 1), rect((0.5, 0.5), None, (0.5, 0.5), ((i - (count - 1) / 2) * 44, 0), (26, 26)),
                       [image((0.6, 0.58, 0.64, 1), "page_dot", raycast=False)]))
    return ui("Page Dots", rect((0.5, 0), None, (0.5, 0), (0, 70), (60 * count, 40)), [], dots)


def level_option(n, size=(330, 270)):
    """A level panel with the child paths the level selection binds."""
    base = "Single level panel %d" % n
    medals = []
    for i, m in enumerate(["100", "200", "300", "350", "400", "450", "470"]):
        medals.append(ui("medal " + m, rect((0, 0), None, (0, 0), (14 + i * 44, 12), (40, 40)),
                         [image((1, 1, 1, 1), "medal_%s_locked_tiny" % ("450" if m == "470" else m), raycast=False,
                                aspect=True)]))
    kids = [ui("Level preview image", rect((0, 1), (1, 1), (0.5, 1), (0, -12), (-24, 180)),
               [image((1, 1, 1, 1), None, raycast=False, aspect=True)])]
    if n > 0:
        # the level's name on a dark band across the foot of the preview, the best score below it
        kids[0]["components"][0]["sizeDelta"] = [-24, 150]
        name = label("Level name", stretch(6), "", 21, (1, 1, 1, 1), style="Bold")
        name["components"][1]["raycastTarget"] = False
        kids.append(ui("Name Band", rect((0, 1), (1, 1), (0.5, 1), (0, -124), (-24, 38)),
                       [image((0.08, 0.1, 0.16, 0.72), raycast=False)], [name]))
        best = label("Best score", rect((0, 1), (1, 1), (0.5, 1), (0, -164), (-28, 44)), "", 28, INK, style="Bold")
        best["components"][1]["raycastTarget"] = False
        kids.append(best)
    kids += medals + [
        ui("big medal required", rect((0.5, 0), None, (0.5, 0), (-50, 6), (60, 60)),
           [image((1, 1, 1, 1), "medal_470_locked", raycast=False)]),
        # active while the panel is bound (the path search sees active objects only); the first
        # refresh hides them again for a playable level
        label("medals required for unlock", rect((0.5, 0), None, (0, 0), (-10, 6), (160, 60)), "x0", 36, INK,
              "MiddleLeft", style="Bold"),
    ]
    comps = [image((1, 1, 1, 1), "level_panel_white", sliced=(30, 30, 30, 30)),
             {"type": "SingleLevelOption", "idOfPanel": n}]
    if n > 0:
        comps.append({"type": "Button", "onClick": [action(C + "/Level Menu Panel/Card/Grid/" + base,
                                                            "SingleLevelOption", "chooseLevel")]})
    return ui(base, rect(size=size), comps, kids)


def question(name, text_path, yes, no, key=None, size=(1000, 560)):
    """A yes / no question over everything, its text filled by `key` or by the menu."""
    return ui(name, stretch(), [image((0, 0, 0, 0.45))], [
        ui("Card", rect(size=size), [image(CREAM, "panel_cream", sliced=(48, 48, 48, 48))], [
            label("Question", rect((0, 1), (1, 1), (0.5, 1), (0, -40), (-80, size[1] - 230)), "", 40, INK, key=key),
            button("Yes Button", rect((0.5, 0), None, (0.5, 0), (-220, 50), (360, 120)), yes, sprite="button_green",
                   caption_key="button_yes"),
            button("No Button", rect((0.5, 0), None, (0.5, 0), (220, 50), (360, 120)), no, sprite="button_red",
                   caption_key="button_no"),
        ]),
    ], active=False)


def toggle_row(panel, name, key, method, y):
    """A settings row: the label on the left, an ON and an OFF button on the right (one shows)."""
    target = C + "/" + panel
    return [
        label(name + " Label", rect((0.5, 0.5), None, (1, 0.5), (-40, y), (560, 100)), "", 44, INK, "MiddleRight",
              key=key),
        button(name + " On Button", rect((0.5, 0.5), None, (0, 0.5), (0, y), (320, 100)),
               [action(target, "AccessibilityPanel", method)], sprite="button_green", caption_key="button_on",
               active=False),
        button(name + " Off Button", rect((0.5, 0.5), None, (0, 0.5), (0, y), (320, 100)),
               [action(target, "AccessibilityPanel", method)], sprite="button_red", caption_key="button_off"),
    ]


# The level actions whose keys the player can change, in the order the list shows them (the
# game's key table, state/KeyBindings.cpp, has the same names; a test holds the two together).
KEY_ACTIONS = ["MOVE_FORWARD", "MOVE_BACK", "MOVE_LEFT", "MOVE_RIGHT", "TURN_LEFT", "TURN_RIGHT", "ZOOM_IN",
               "ZOOM_OUT", "FLY_TO_TARGET", "HINT"]


def accessibility_panels():
    h = C + "/"
    a = "Accessibility Panel"
    rows = [
        label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -30), (-300, 90)), "", 56, INK, style="Bold",
              key="accessibility_title"),
        label("Text Size Label", rect((0.5, 0.5), None, (1, 0.5), (-40, 200), (560, 100)), "", 44, INK,
              "MiddleRight", key="settings_text_size"),
        button("Text Size Button", rect((0.5, 0.5), None, (0, 0.5), (0, 200), (320, 100)),
               [action(C, "AccessibilityPanel", "nextTextSize")], sprite="button_blue", caption="100 %",
               caption_size=40),
    ]
    rows += toggle_row(a + "/Card", "Reduced Motion", "settings_reduced_motion", "toggleReducedMotion", 70)
    rows += toggle_row(a + "/Card", "High Contrast", "settings_high_contrast", "toggleHighContrast", -60)
    rows += [
        label("Keys Label", rect((0.5, 0.5), None, (1, 0.5), (-40, -190), (560, 100)), "", 44, INK, "MiddleRight",
              key="settings_level_keys"),
        button("Keys Button", rect((0.5, 0.5), None, (0, 0.5), (0, -190), (320, 100)),
               [action(C, "AccessibilityPanel", "showKeyBindings")], sprite="button_yellow",
               caption_key="button_change_keys", caption_size=36),
        back_button("closeAccessibilityPanel"),
    ]
    for r in rows:  # every action of the page goes to the component on the panel
        for comp in r["components"]:
            for act in comp.get("onClick", []):
                act["target"] = C
                act["component"] = "AccessibilityPanel"
    access = card(a, (1400, 900), rows)
    return access, {"type": "AccessibilityPanel", "accessibilityPanel": h + a,
                                 "textSizeCaption": h + a + "/Card/Text Size Button/Caption",
                                 "reducedMotionOnButton": h + a + "/Card/Reduced Motion On Button",
                                 "reducedMotionOffButton": h + a + "/Card/Reduced Motion Off Button",
                                 "highContrastOnButton": h + a + "/Card/High Contrast On Button",
                                 "highContrastOffButton": h + a + "/Card/High Contrast Off Button",
                                 "keyBindingsPanel": h + "Key Bindings Panel",
                                 "keyRows": h + "Key Bindings Panel/Card/Rows",
                                 "keyPrompt": h + "Key Bindings Panel/Card/Prompt",
                                 "settingsPanel": h + "Settings Panel"}


def key_bindings_card():
    h = C + "/"
    key_rows = []
    for i, name in enumerate(KEY_ACTIONS):
        col, row = divmod(i, 5)
        x = -330 + col * 660
        y = 280 - row * 105
        path = C
        key_rows.append(ui("Key Row " + name, rect((0.5, 0.5), None, (0.5, 0.5), (x, y), (640, 100)), [], [
            label("Action", rect((0, 0), (0, 1), (0, 0.5), (0, 0), (370, 0)), "", 34, INK, "MiddleRight",
                  key="key_action_" + name.lower()),
            button("Key Button", rect((1, 0.5), None, (1, 0.5), (0, 0), (240, 90)),
                   [action(path, "AccessibilityPanel", "rebindKey", name)], sprite="button_white",
                   caption="", caption_size=34),
        ]))
    for r in key_rows:
        r["children"][1]["children"][0]["components"][1]["color"] = list(INK)
    keys = card("Key Bindings Panel", (1500, 960), [
        label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -30), (-300, 90)), "", 56, INK, style="Bold",
              key="keys_title"),
        ui("Rows", stretch(), [], key_rows),
        label("Prompt", rect((0, 0), (1, 0), (0.5, 0), (0, 160), (-120, 100)), "", 34, (0.55, 0.15, 0.1, 1)),
        button("Default Keys Button", rect((0.5, 0), None, (0.5, 0), (0, 40), (520, 110)),
               [action(C, "AccessibilityPanel", "resetKeys")], sprite="button_yellow",
               caption_key="button_default_keys", caption_size=34),
        back_button("closeKeyBindings"),
    ])
    for comp in keys["children"][0]["children"][-1]["components"]:
        for act in comp.get("onClick", []):
            act["target"] = C
            act["component"] = "AccessibilityPanel"
    return keys


def help_button():
    return button("Help Button", rect((1, 1), None, (1, 1), (-20, -20), (110, 110)), [call("toggleNetworkHelpPanel")],
                  sprite="button_blue", caption="?", caption_size=54)


def lobby_cell():
    """A cell of the games list and of the host's player list: a button with a label."""
    return {"objects": [ui("LobbyCell", rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 96)),
                           [image((1, 0.93, 0.8, 1), "button_white", sliced=(40, 40, 40, 40)),
                            {"type": "Button", "onClick": []}],
                           [label("Name", stretch(24), "", 40, INK, "MiddleLeft", style="Bold")])]}


def lobby_panels(h):
    """Hosting: the player list with the host's addresses, the target amount and the level button.
    Joining: the games list with the join-by-address row, then the two waiting panels. These lie
    below the level selection (which the host opens over its list); above everything lie the
    network help, the host's start blocker and the connection error."""
    back = back_button("backToGamesType")
    amounts = []
    for i, n in enumerate((5, 10, 15, 20)):
        amounts.append(button("Target Amount %d Button" % n, rect((0.5, 0), None, (0.5, 0), (-390 + i * 260, 190),
                                                                    (230, 100)),
                              [call("tagetAmountSetNewValue", n)], sprite="button_red", caption=str(n),
                              caption_size=48))
    field = h + "Games List Panel/Card/Join Address Field"
    screens = [
        card("Games List Panel", (1300, 940), [
            label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -30), (-300, 100)), "", 54, INK, style="Bold",
                  key="join_a_game"),
            label("Listening Text", rect((0, 1), (1, 1), (0.5, 1), (0, -125), (-200, 60)), "", 32,
                  (0.4, 0.35, 0.5, 1), key="lobby_looking_for_games"),
            ui("Content", rect((0, 1), (1, 1), (0.5, 1), (0, -200), (-140, 440)), []),
            label("Join Address Label", rect((0, 0), (1, 0), (0.5, 0), (0, 165), (-140, 60)), "", 32, INK,
                  "MiddleLeft", key="lobby_join_by_address"),
            ui("Join Address Field", rect((0, 0), None, (0, 0), (70, 50), (700, 100)),
               [image((1, 1, 1, 1), "button_white", sliced=(40, 40, 40, 40)),
                {"type": "InputField", "characterLimit": 21, "textComponent": field + "/Text",
                 "placeholder": field + "/Placeholder", "onEndEdit": []}], [
                   label("Text", stretch(16), "", 40, INK, "MiddleLeft"),
                   label("Placeholder", stretch(16), "192.168.1.20", 40, (0.5, 0.5, 0.55, 1), "MiddleLeft"),
               ]),
            button("Join Address Button", rect((1, 0), None, (1, 0), (-70, 50), (400, 100)), [call("joinTypedAddress")],
                   sprite="button_green", caption_key="lobby_button_join", caption_size=40),
            back, help_button()]),
        card("Clients List Panel", (1400, 980), [
            label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -25), (-300, 120)), "", 44, INK, style="Bold",
                  key="host_wait_for_players"),
            label("Host Address Text", rect((0, 1), (1, 1), (0.5, 1), (0, -150), (-160, 56)), "", 32,
                  (0.4, 0.35, 0.5, 1)),
            ui("Content", rect((0, 1), (1, 1), (0.5, 1), (0, -220), (-160, 320)), []),
            label("Amount Title", rect((0, 0), (1, 0), (0.5, 0), (0, 295), (-160, 60)), "", 36, INK, style="Bold",
                  key="amount_of_targets_title"),
        ] + amounts + [
            button("Level Button", rect((0.5, 0), None, (0.5, 0), (0, 40), (700, 120)),
                   [call("OnLevelSelectFromMultiplayerTapped")], sprite="button_green",
                   caption_key="lobby_choose_level", caption_size=44),
            back, help_button(),
            button("Settings Button", rect((1, 0), None, (1, 0), (-40, 45), (110, 110)), [call("showSettingsMenu")],
                   sprite="button_blue", caption="⚙", caption_size=54)]),
        card("Wait For Host To Start Panel", (1100, 560), [
            label("Text", rect((0, 0), (1, 1), (0.5, 0.5), (0, 70), (-100, -200)), "", 44, INK,
                  key="waiting_for_host_to_start"),
            button("Back Button", rect((0.5, 0), None, (0.5, 0), (0, 40), (400, 110)), [call("backToGamesType")],
                   sprite="button_red", caption_key="button_cancel", caption_size=40)]),
        card("Wait For Host To Setup AR Panel", (1100, 560), [
            label("Text", rect((0, 0), (1, 1), (0.5, 0.5), (0, 70), (-100, -200)), "", 44, INK,
                  key="waiting_for_host_to_setup_AR"),
            button("Back Button", rect((0.5, 0), None, (0.5, 0), (0, 40), (400, 110)), [call("backToGamesType")],
                   sprite="button_red", caption_key="button_cancel", caption_size=40)]),
    ]
    overlays = [
        card("Network Help Panel", (1300, 760), [
            label("Text", rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-140, -120)), "", 36, INK,
                  key="help_hint_network_text"),
            icon_button("Close Button", rect((1, 1), None, (1, 1), (-16, -16), (90, 90)),
                        [call("toggleNetworkHelpPanel")], "icon_close")]),
        card("Host Start Blocker Panel", (1100, 560), [
            label("Text", rect((0, 0), (1, 1), (0.5, 0.5), (0, 70), (-100, -200)), "", 38, INK,
                  key="error_client_low_version"),
            button("Back Button", rect((0.5, 0), None, (0.5, 0), (0, 40), (400, 110)), [call("backToGamesType")],
                   sprite="button_red", caption_key="back_button", caption_size=40)]),
        card("Client Connect Error Panel", (1100, 560), [
            label("Text", rect((0, 0), (1, 1), (0.5, 0.5), (0, 70), (-100, -200)), "", 38, INK,
                  key="error_host_low_version"),
            button("Back Button", rect((0.5, 0), None, (0.5, 0), (0, 40), (400, 110)), [call("closeConnectionError")],
                   sprite="button_red", caption_key="back_button", caption_size=40)]),
    ]
    return screens, overlays


def main_menu():
    h = C + "/"
    col_x = [-370, 0, 370]
    grid = []
    for i in range(6):
        r, c = divmod(i, 3)
        o = level_option(i + 1)
        o["components"][0] = {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                              "pivot": [0.5, 0.5], "anchoredPosition": [col_x[c], 150 - r * 300],
                              "sizeDelta": [330, 270]}
        grid.append(o)

    selected = level_option(0, (520, 400))
    selected["components"][0] = {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                 "pivot": [0.5, 0.5], "anchoredPosition": [0, 60], "sizeDelta": [520, 400]}
    # the tiny medals of the big panel are larger
    for child in selected["children"]:
        if child["name"].startswith("medal "):
            i = ["100", "200", "300", "350", "400", "450", "470"].index(child["name"].split()[1])
            child["components"][0]["anchoredPosition"] = [20 + i * 70, 12]
            child["components"][0]["sizeDelta"] = [62, 62]
        if child["name"] == "Level preview image":
            child["components"][0]["sizeDelta"] = [-30, 290]
        if child["name"] == "medals required for unlock":
            child["components"][0] = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0],
                                      "pivot": [0.5, 0], "anchoredPosition": [30, 6], "sizeDelta": [-80, 70]}
            child["components"][1]["fontSize"] = 28

    menu = {"type": MM,
            "mainLogo": h + "Start Menu Panel/Logo",
            "mainLogoNOAR": h + "Start Menu Panel/Logo No AR",
            "gamesListPanel": h + "Games List Panel",
            "gameListContent": h + "Games List Panel/Card/Content",
            "networkHelpPanel": h + "Network Help Panel",
            "clientsListPanel": h + "Clients List Panel",
            "clientsListContent": h + "Clients List Panel/Card/Content",
            "waitForHostToStartGamePanel": h + "Wait For Host To Start Panel",
            "waitForHostToSetupARPanel": h + "Wait For Host To Setup AR Panel",
            "versionText": h + "Version Text",
            "hostStartBlockerPanel": h + "Host Start Blocker Panel",
            "clientConnectErrorPanel": h + "Client Connect Error Panel",
            "startMenuPanel": h + "Start Menu Panel",
            "gameTypePanel": h + "Game Type Panel",
            "settingsPanel": h + "Settings Panel",
            "levelMenuPanel": h + "Level Menu Panel",
            "impressumPanel": h + "Impressum Panel",
            "volumeOnButton": h + "Settings Panel/Card/Sound On Button",
            "volumeOffButton": h + "Settings Panel/Card/Sound Off Button",
            "musicOnButton": h + "Settings Panel/Card/Music On Button",
            "musicOffButton": h + "Settings Panel/Card/Music Off Button",
            "controlModeAimButton": h + "Settings Panel/Card/Aim Mode Button",
            "controlModeTapButton": h + "Settings Panel/Card/Tap Mode Button",
            "playerNameInputField": h + "Settings Panel/Card/Name Field",
            "AROnButton": h + "Settings Panel/Card/AR On Button",
            "AROffButton": h + "Settings Panel/Card/AR Off Button",
            "ARNotAvailableText": h + "Settings Panel/Card/AR Not Available Text",
            "selectedLevelPanel": h + "Selected Level Panel",
            "levelNameText": h + "Selected Level Panel/Card/Level Name Text",
            "levelDifficultyText": h + "Selected Level Panel/Card/Level Difficulty Text",
            "startGameButton": h + "Selected Level Panel/Card/Start Button",
            "levelSelectForwardButton": h + "Level Menu Panel/Card/Forward Button",
            "levelSelectPreviousButton": h + "Level Menu Panel/Card/Previous Button",
            "firstOption": h + "Level Menu Panel/Card/Grid/Single level panel 1",
            "secondOption": h + "Level Menu Panel/Card/Grid/Single level panel 2",
            "thirdOption": h + "Level Menu Panel/Card/Grid/Single level panel 3",
            "fourthOption": h + "Level Menu Panel/Card/Grid/Single level panel 4",
            "fifthOption": h + "Level Menu Panel/Card/Grid/Single level panel 5",
            "sixthOption": h + "Level Menu Panel/Card/Grid/Single level panel 6",
            "totalMedalScoreText": h + "Level Menu Panel/Card/Medal Total/Total Text",
            "adConsentDialog": h + "Ad Consent Dialog",
            "gameCellTemplate": "LobbyCell",
            "NetworkManagerPrefab": "NetworkManager",
            "tagetAmount5Button": h + "Clients List Panel/Card/Target Amount 5 Button",
            "tagetAmount10Button": h + "Clients List Panel/Card/Target Amount 10 Button",
            "tagetAmount15Button": h + "Clients List Panel/Card/Target Amount 15 Button",
            "tagetAmount20Button": h + "Clients List Panel/Card/Target Amount 20 Button",
            "hostAddressText": h + "Clients List Panel/Card/Host Address Text",
            "joinAddressInputField": h + "Games List Panel/Card/Join Address Field",
            "levelBestScoreText": h + "Selected Level Panel/Card/Best Score Text",
            "levelMedalsText": h + "Selected Level Panel/Card/Medals Text",
            "levelEggsText": h + "Selected Level Panel/Card/Eggs Text",
            "levelPageDots": h + "Level Menu Panel/Card/Page Dots",
            "quitButton": h + "Start Menu Panel/Quit Button",
            "quitQuestionPanel": h + "Quit Question Panel",
            "creditsPanel": h + "Credits Panel",
            "accessibilityPanel": h + "Accessibility Panel",
            "eggResetQuestionPanel": h + "Egg Reset Question Panel",
            "eggResetQuestionText": h + "Egg Reset Question Panel/Card/Question",
            }
    for key, s in (("buttonPressSound", sound_or_none("click")),
                   ("mainMenuBackgroundMusic", sound_or_none("music_menu"))):
        if s:
            menu[key] = s

    # Rows from the top: music, sound, control mode, name, AR; the egg reset and the legal page
    # side by side along the bottom, clear of the AR row.
    settings_rows = [
        ("Music", "settings_music", "Music On Button", "Music Off Button", "icon_music_on", "icon_music_off",
         "toggleMusicButton", 300),
        ("Sound", "settings_sound", "Sound On Button", "Sound Off Button", "icon_sound_on", "icon_sound_off",
         "toggleVolumeButton", 180),
    ]
    settings = []
    for name, key, on, off, icon_on, icon_off, method, y in settings_rows:
        settings.append(label(name + " Label", rect((0.5, 0.5), None, (1, 0.5), (-40, y), (500, 100)), "", 44, INK,
                              "MiddleRight", key=key))
        settings.append(icon_button(on, rect((0.5, 0.5), None, (0, 0.5), (0, y), (110, 110)), [call(method)], icon_on))
        settings.append(icon_button(off, rect((0.5, 0.5), None, (0, 0.5), (0, y), (110, 110)), [call(method)], icon_off,
                                    active=False))
    settings += [
        label("Control Label", rect((0.5, 0.5), None, (1, 0.5), (-40, 60), (500, 100)), "", 44, INK, "MiddleRight",
              key="control_mode"),
        button("Tap Mode Button", rect((0.5, 0.5), None, (0, 0.5), (0, 60), (420, 100)), [call("toggleControlModeButton")],
               sprite="button_blue", caption_key="tap_on_target", caption_size=34),
        button("Aim Mode Button", rect((0.5, 0.5), None, (0, 0.5), (0, 60), (420, 100)), [call("toggleControlModeButton")],
               sprite="button_yellow", caption_key="aim_on_target", caption_size=34, active=False),
        label("Name Label", rect((0.5, 0.5), None, (1, 0.5), (-40, -60), (500, 100)), "", 44, INK, "MiddleRight",
              key="settings_player_name"),
        ui("Name Field", rect((0.5, 0.5), None, (0, 0.5), (0, -60), (420, 100)),
           [image((1, 1, 1, 1), "button_white", sliced=(40, 40, 40, 40)),
            {"type": "InputField", "characterLimit": 20, "textComponent": h + "Settings Panel/Card/Name Field/Text Area/Text",
             "limitNote": h + "Settings Panel/Card/Name Limit Note",
             "placeholder": h + "Settings Panel/Card/Name Field/Text Area/Placeholder",
             "onEndEdit": [call("setName")]}], [
               # text kept clear of the field's rounded border; a long name slides left in its
               # clipped area so that the caret stays in sight
               ui("Text Area", rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-56, -12)), [{"type": "RectMask"}], [
                   one_line(label("Text", stretch(), "", 40, INK, "MiddleLeft")),
                   one_line(label("Placeholder", stretch(), "", 40, (0.5, 0.5, 0.55, 1), "MiddleLeft",
                                  key="player_default_name")),
               ]),
           ]),
        # beside the field while the name is as long as it may be (the menu fills in the number)
        label("Name Limit Note", rect((0.5, 0.5), None, (0, 0.5), (440, -60), (250, 100)), "", 26,
              (0.62, 0.2, 0.12, 1), "MiddleLeft", active=False),
        label("AR Label", rect((0.5, 0.5), None, (1, 0.5), (-40, -180), (500, 100)), "", 44, INK, "MiddleRight",
              key="settings_ar"),
        button("AR On Button", rect((0.5, 0.5), None, (0, 0.5), (0, -180), (320, 100)), [call("toggleARModeButton")],
               sprite="button_green", caption_key="button_on", active=False),
        button("AR Off Button", rect((0.5, 0.5), None, (0, 0.5), (0, -180), (320, 100)), [call("toggleARModeButton")],
               sprite="button_red", caption_key="button_off", active=False),
        label("AR Not Available Text", rect((0.5, 0.5), None, (0, 0.5), (0, -180), (620, 100)), "", 30, INK,
              "MiddleLeft", key="ar_not_available"),
        button("Reset Eggs Button", rect((0.5, 0), None, (0.5, 0), (-335, 40), (640, 100)), [call("askResetEggHunt")],
               sprite="button_yellow", caption_key="button_reset_eggs", caption_size=32),
        button("Privacy Button", rect((0.5, 0), None, (0.5, 0), (335, 40), (640, 100)), [call("privacyButtonClicked")],
               sprite="button_blue", caption_key="legal_button", caption_size=32),
        # back to where the settings were opened from: the start menu or the host's player list
        back_button("closeSettingsMenu"),
        button("Accessibility Button", rect((1, 1), None, (1, 1), (-30, -30), (560, 100)),
               [call("showAccessibilityPanel")], sprite="button_blue", caption_key="button_accessibility",
               caption_size=34),
    ]
    # Graphics quality: each press steps the stored choice on (the switch shows it on the button).
    quality = button("Quality Button", rect((0.5, 0.5), None, (0, 0.5), (0, -300), (320, 100)),
                     [action(h + "Settings Panel/Card/Quality Button", "GraphicsQualitySwitch", "next")],
                     sprite="button_blue", caption_key="quality_auto", caption_size=34)
    quality["components"].append({"type": "GraphicsQualitySwitch"})
    settings += [label("Quality Label", rect((0.5, 0.5), None, (1, 0.5), (-40, -300), (500, 100)), "Graphics", 44, INK,
                       "MiddleRight", key="settings_graphics"), quality]

    access_card, access_component = accessibility_panels()
    lobby_screens, lobby_overlays = lobby_panels(h)
    objects = [
        ui("Background", stretch(), [image((0.55, 0.78, 0.95, 1), "level_image_house", raycast=False)]),
        ui("Background Tint", stretch(), [image((1, 1, 1, 0.35), raycast=False)]),
        label("Version Text", rect((1, 0), None, (1, 0), (-20, 10), (300, 50)), "v", 28, (1, 1, 1, 0.9),
              "LowerRight"),
        ui("Start Menu Panel", stretch(), [], [
            ui("Logo", rect((0.5, 1), None, (0.5, 1), (0, -60), (1024, 360)),
               [image((1, 1, 1, 1), "logo_tovalinn", raycast=False, aspect=True)], active=False),
            ui("Logo No AR", rect((0.5, 1), None, (0.5, 1), (0, -60), (1024, 360)),
               [image((1, 1, 1, 1), "logo_tovalinn_noar", raycast=False, aspect=True)], active=False),
            button("Play Button", rect((0.5, 0.5), None, (0.5, 0.5), (0, -120), (520, 150)), [call("showGameTypeMenu")],
                   sprite="button_green", caption_key="play_button", caption_size=64),
            # the settings button and a legal button wide enough for its longest caption on one line
            button("Settings Button", rect((0.5, 0.5), None, (0.5, 0.5), (-560, -300), (160, 110)),
                   [call("showSettingsMenu")], sprite="button_blue", caption="⚙", caption_size=54),
            button("Legal Button", rect((0.5, 0.5), None, (0.5, 0.5), (-70, -300), (760, 110)),
                   [call("showImpressumPage")], sprite="button_yellow", caption_key="legal_button", caption_size=34),
            button("Credits Button", rect((0.5, 0.5), None, (0.5, 0.5), (540, -300), (400, 110)),
                   [call("showCreditsPage")], sprite="button_blue", caption_key="button_credits", caption_size=34),
            # desktop only (the menu hides it on phones)
            icon_button("Quit Button", rect((1, 1), None, (1, 1), (-30, -30), (110, 110)), [call("askToQuit")],
                        "icon_exit"),
        ]),
        ui("Game Type Panel", stretch(), [], [
            button("Single Player Button", rect((0.5, 0.5), None, (0.5, 0.5), (0, 200), (1000, 150)),
                   [call("OnSinglePlayerTapped")], sprite="button_green", caption_key="single_player", caption_size=54),
            button("Host Button", rect((0.5, 0.5), None, (0.5, 0.5), (0, 20), (1000, 150)), [call("OnHostGameTapped")],
                   sprite="button_blue", caption_key="host_multiplayer", caption_size=54),
            button("Join Button", rect((0.5, 0.5), None, (0.5, 0.5), (0, -160), (1000, 150)), [call("OnJoinGameTapped")],
                   sprite="button_yellow", caption_key="join_multiplayer", caption_size=54),
            help_button(),
            back_button(),
        ], active=False),
        card("Settings Panel", (1400, 1000), settings),
        access_card,
        key_bindings_card(),
        card("Impressum Panel", (1400, 860), [
            label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -30), (0, 90)), "", 56, INK, style="Bold",
                  key="legal_button"),
            label("Text", rect((0, 0), (1, 1), (0.5, 0.5), (0, -40), (-120, -220)), "", 34, INK,
                  key="legal_page_text"),
            back_button(),
        ]),
        card("Credits Panel", (1500, 980), [
            label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -30), (-300, 90)), "", 56, INK, style="Bold",
                  key="credits_title"),
            ui("Text", rect((0, 0), (1, 1), (0.5, 0.5), (0, -50), (-120, -180)),
               text("", 28, INK, "UpperLeft", rich=True) + [{"type": "CreditsPage"}]),
            back_button(),
        ]),
    ] + lobby_screens + [
        card("Level Menu Panel", (1300, 1000), [
            # clear of the close button and the medal total on either side, at any text size
            label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -25), (-560, 90)), "", 56, INK, style="Bold",
                  key="select_level"),
            ui("Medal Total", rect((1, 1), None, (1, 1), (-30, -30), (220, 80)), [], [
                ui("Medal", rect((0, 0.5), None, (0, 0.5), (0, 0), (70, 70)),
                   [image((1, 1, 1, 1), "medal_470_unlocked", raycast=False)]),
                label("Total Text", rect((0, 0), (1, 1), (0.5, 0.5), (40, 0), (-80, 0)), "x0", 48, INK, "MiddleLeft",
                      style="Bold"),
            ]),
            ui("Grid", rect((0.5, 0.5), None, (0.5, 0.5), (0, -30), (1140, 600)), [], grid),
            page_dots(len(catalogue.load()) // 6 + (1 if len(catalogue.load()) % 6 else 0)),
            icon_button("Previous Button", rect((0, 0), None, (0, 0), (40, 30), (110, 110)),
                        [call("selectLevelPrevious")], "icon_back"),
            icon_button("Forward Button", rect((1, 0), None, (1, 0), (-40, 30), (110, 110)),
                        [call("selectLevelForward")], "icon_forward"),
            icon_button("Close Button", rect((0, 1), None, (0, 1), (20, -20), (100, 100)),
                        [call("backFromLevelSelectionPanel")], "icon_close"),
        ]),
        ui("Selected Level Panel", stretch(), [image((0, 0, 0, 0.45))], [
            ui("Card", rect(size=(760, 860)), [image(CREAM, "panel_cream", sliced=(48, 48, 48, 48))], [
                # clear of the close button at the top right, centred
                label("Level Name Text", rect((0, 1), (1, 1), (0.5, 1), (0, -20), (-220, 80)), "", 54, INK,
                      style="Bold"),
                label("Level Difficulty Text", rect((0, 1), (1, 1), (0.5, 1), (0, -100), (-40, 60)), "", 36,
                      (0.4, 0.35, 0.5, 1)),
                selected,
                label("Best Score Text", rect((0, 0), (0.5, 0), (0, 0), (30, 235), (-40, 50)), "", 30, INK,
                      "MiddleLeft", style="Bold"),
                label("Medals Text", rect((0.5, 0), (1, 0), (1, 0), (-30, 235), (-40, 50)), "", 30, INK,
                      "MiddleRight", style="Bold"),
                label("Eggs Text", rect((0, 0), (1, 0), (0.5, 0), (0, 180), (-60, 50)), "", 30, INK),
                button("Start Button", rect((0.5, 0), None, (0.5, 0), (0, 40), (420, 130)), [call("startGame")],
                       sprite="button_green", caption_key="button_start", caption_size=54),
                icon_button("Close Button", rect((1, 1), None, (1, 1), (-16, -16), (90, 90)),
                            [call("closeSelectedLevel")], "icon_close"),
            ]),
        ], active=False),
        ui("Ad Consent Dialog", stretch(), [image((0, 0, 0, 0.5)),
                                           {"type": "AdConsentDialog",
                                            "checkboxButtonYes": h + "Ad Consent Dialog/Card/Yes Box",
                                            "checkboxButtonNo": h + "Ad Consent Dialog/Card/No Box"}], [
            ui("Card", rect(size=(1300, 820)), [image(CREAM, "panel_cream", sliced=(48, 48, 48, 48))], [
                label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -30), (-80, 240)), "", 38, INK,
                      key="consent_ads_title"),
                ui("Yes Box", rect((0, 0.5), None, (0, 0.5), (70, 40), (100, 100)),
                   [image((1, 1, 1, 1), "button_checkmark_checked"),
                    {"type": "Button", "onClick": [call("checkboxYesTapped", None, h + "Ad Consent Dialog",
                                                        "AdConsentDialog")]}]),
                label("Yes Text", rect((0, 0.5), (1, 0.5), (0, 0.5), (200, 40), (-260, 120)), "", 34, INK,
                      "MiddleLeft", key="consent_ads_description_yes"),
                ui("No Box", rect((0, 0.5), None, (0, 0.5), (70, -120), (100, 100)),
                   [image((1, 1, 1, 1), "button_checkmark_unchecked"),
                    {"type": "Button", "onClick": [call("checkboxNoTapped", None, h + "Ad Consent Dialog",
                                                        "AdConsentDialog")]}]),
                label("No Text", rect((0, 0.5), (1, 0.5), (0, 0.5), (200, -120), (-260, 120)), "", 34, INK,
                      "MiddleLeft", key="consent_ads_description_no"),
                button("Done Button", rect((0.5, 0), None, (0.5, 0), (0, 40), (400, 120)),
                       [call("doneButtonClicked", None, h + "Ad Consent Dialog", "AdConsentDialog")],
                       sprite="button_green", caption_key="button_ok"),
            ]),
        ], active=False),
        ui("Announcement Panel", stretch(), [image((0, 0, 0, 0.45))], [
            ui("Card", rect(size=(1200, 700)), [image(CREAM, "panel_cream", sliced=(48, 48, 48, 48))], [
                label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -30), (-80, 110)), "", 52, INK, style="Bold"),
                label("Description", rect((0, 0), (1, 1), (0.5, 0.5), (0, -20), (-100, -300)), "", 36, INK),
                button("Close Button", rect((0.5, 0), None, (0.5, 0), (0, 40), (360, 120)),
                       [action(C, "ServerAnnouncementReader", "closeServerAnnouncement")],
                       sprite="button_green", caption_key="button_ok"),
            ]),
        ], active=False),
        # over the lobby: its help and errors
    ] + lobby_overlays + [
        question("Egg Reset Question Panel", None, [call("resetEggHunt"), call("closeEggResetQuestion")],
                 [call("closeEggResetQuestion")], size=(1100, 620)),
        question("Quit Question Panel", None, [call("quitGame")], [call("closeQuitQuestion")], key="quit_question",
                 size=(1000, 440)),
        # drawn over every panel, in the free strip at the bottom between the level pages' arrows
        save_notice(C),
    ]
    root = {"name": C, "layer": "UI",
            "components": [{"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5},
                           stretch(), {"type": "AudioSource", "loop": True}, menu, access_component,
                           # the pad's cross and stick (and the arrow keys) move a frame between the
                           # buttons, A presses, B goes back one panel as Escape does
                           {"type": "UiNavigation", "onBack": [call("backOnePanel")]},
                           {"type": "ServerAnnouncementReader",
                            "serverAnnouncementPanel": h + "Announcement Panel",
                            "serverAnnouncementTitle": h + "Announcement Panel/Card/Title",
                            "serverAnnouncementDescription": h + "Announcement Panel/Card/Description"}],
            "children": objects}
    camera = {"name": "Menu Camera", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [30, 0, 0],
              "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0.55, 0.78, 0.95, 1]}]}
    return {"objects": [camera, root]}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def outputs():
    """The files this tool writes, relative to assets/."""
    return ["scenes/MainMenu.json", "templates/LobbyCell.json"]


def main(argv=()):
    write(os.path.join(ASSETS, "scenes", "MainMenu.json"), main_menu())
    write(os.path.join(ASSETS, "templates", "LobbyCell.json"), lobby_cell())


if __name__ == "__main__":
    main(sys.argv[1:])
