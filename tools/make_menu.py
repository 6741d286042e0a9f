#!/usr/bin/env python3
"""Writes the main menu scene (assets/scenes/MainMenu.json); the boot scene Boot.json is written by hand.

Run from the repository root:  python3 tools/make_menu.py
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from uibuild import (action, button, icon_button, image, label, rect, save_notice, sound_or_none, stretch,  # noqa: E402
                     text, ui)

ASSETS = os.path.join(os.path.dirname(__file__), "..", "assets")
C = "MainMenuCanvas"
MM = "MainMenu"
INK = (0.16, 0.14, 0.2, 1)
CREAM = (1.0, 0.97, 0.9, 0.97)
DARK = (0.08, 0.1, 0.16, 0.72)


def call(method, arg=None, target=C, component=MM):
    return action(target, component, method, arg)


def card(name, size, children, active=False, col=CREAM):
    # The dimmed backdrop catches the pointer: what lies below a card cannot be pressed through it.
    return ui(name, stretch(), [image((0, 0, 0, 0.3))], [
        ui("Card", rect(size=size), [image(col, "panel_cream", sliced=(48, 48, 48, 48))], children)], active=active)


def back_button(method="backToStartMenu"):
    return icon_button("Back Button", rect((0, 1), None, (0, 1), (20, -20), (110, 110)), [call(method)], "icon_back")


def level_option(n, size=(330, 270)):
    """A level panel with the child paths the level selection binds."""
    base = "Single level panel %d" % n
    medals = []
    for i, m in enumerate(["100", "200", "300", "350", "400", "450", "470"]):
        medals.append(ui("medal " + m, rect((0, 0), None, (0, 0), (14 + i * 44, 12), (40, 40)),
                         [image((1, 1, 1, 1), "medal_%s_locked_tiny" % ("450" if m == "470" else m), raycast=False,
                                aspect=True)]))
    kids = [ui("Level preview image", rect((0, 1), (1, 1), (0.5, 1), (0, -12), (-24, 180)),
               [image((1, 1, 1, 1), None, raycast=False, aspect=True)])] + medals + [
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
            {"type": "InputField", "characterLimit": 20, "textComponent": h + "Settings Panel/Card/Name Field/Text",
             "placeholder": h + "Settings Panel/Card/Name Field/Placeholder",
             "onEndEdit": [call("setName")]}], [
               label("Text", stretch(16), "", 40, INK, "MiddleLeft"),
               label("Placeholder", stretch(16), "", 40, (0.5, 0.5, 0.55, 1), "MiddleLeft",
                     key="player_default_name"),
           ]),
        label("AR Label", rect((0.5, 0.5), None, (1, 0.5), (-40, -180), (500, 100)), "", 44, INK, "MiddleRight",
              key="settings_ar"),
        button("AR On Button", rect((0.5, 0.5), None, (0, 0.5), (0, -180), (320, 100)), [call("toggleARModeButton")],
               sprite="button_green", caption_key="button_on", active=False),
        button("AR Off Button", rect((0.5, 0.5), None, (0, 0.5), (0, -180), (320, 100)), [call("toggleARModeButton")],
               sprite="button_red", caption_key="button_off", active=False),
        label("AR Not Available Text", rect((0.5, 0.5), None, (0, 0.5), (0, -180), (620, 100)), "", 30, INK,
              "MiddleLeft", key="ar_not_available"),
        button("Reset Eggs Button", rect((0.5, 0), None, (0.5, 0), (-335, 40), (640, 100)), [call("resetEggHunt")],
               sprite="button_yellow", caption_key="button_reset_eggs", caption_size=32),
        button("Privacy Button", rect((0.5, 0), None, (0.5, 0), (335, 40), (640, 100)), [call("privacyButtonClicked")],
               sprite="button_blue", caption_key="legal_button", caption_size=32),
        back_button(),
    ]
    # Graphics quality: each press steps the stored choice on (the switch shows it on the button).
    quality = button("Quality Button", rect((0.5, 0.5), None, (0, 0.5), (0, -300), (320, 100)),
                     [action(h + "Settings Panel/Card/Quality Button", "GraphicsQualitySwitch", "next")],
                     sprite="button_blue", caption_key="quality_auto", caption_size=34)
    quality["components"].append({"type": "GraphicsQualitySwitch"})
    settings += [label("Quality Label", rect((0.5, 0.5), None, (1, 0.5), (-40, -300), (500, 100)), "Graphics", 44, INK,
                       "MiddleRight", key="settings_graphics"), quality]

    lobby_note = "help_hint_network_text"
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
            button("Settings Button", rect((0.5, 0.5), None, (0.5, 0.5), (-390, -300), (160, 110)),
                   [call("showSettingsMenu")], sprite="button_blue", caption="⚙", caption_size=54),
            button("Legal Button", rect((0.5, 0.5), None, (0.5, 0.5), (90, -300), (760, 110)),
                   [call("showImpressumPage")], sprite="button_yellow", caption_key="legal_button", caption_size=34),
        ]),
        ui("Game Type Panel", stretch(), [], [
            button("Single Player Button", rect((0.5, 0.5), None, (0.5, 0.5), (0, 200), (1000, 150)),
                   [call("OnSinglePlayerTapped")], sprite="button_green", caption_key="single_player", caption_size=54),
            ui("Host Button", rect((0.5, 0.5), None, (0.5, 0.5), (0, 20), (1000, 150)),
               [image((0.75, 0.75, 0.78, 1), "button_grey", sliced=(40, 40, 40, 40)),
                {"type": "Button", "interactable": False, "onClick": []}],
               [label("Caption", stretch(), "", 54, (1, 1, 1, 1), style="Bold", key="host_multiplayer")]),
            ui("Join Button", rect((0.5, 0.5), None, (0.5, 0.5), (0, -160), (1000, 150)),
               [image((0.75, 0.75, 0.78, 1), "button_grey", sliced=(40, 40, 40, 40)),
                {"type": "Button", "interactable": False, "onClick": []}],
               [label("Caption", stretch(), "", 54, (1, 1, 1, 1), style="Bold", key="join_multiplayer")]),
            back_button(),
        ], active=False),
        card("Settings Panel", (1400, 1000), settings),
        card("Impressum Panel", (1400, 860), [
            label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -30), (0, 90)), "", 56, INK, style="Bold",
                  key="legal_button"),
            label("Text", rect((0, 0), (1, 1), (0.5, 0.5), (0, -40), (-120, -220)), "", 34, INK,
                  key="legal_page_text"),
            back_button(),
        ]),
        card("Level Menu Panel", (1300, 1000), [
            label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -25), (0, 90)), "", 56, INK, style="Bold",
                  key="select_level"),
            ui("Medal Total", rect((1, 1), None, (1, 1), (-30, -30), (220, 80)), [], [
                ui("Medal", rect((0, 0.5), None, (0, 0.5), (0, 0), (70, 70)),
                   [image((1, 1, 1, 1), "medal_470_unlocked", raycast=False)]),
                label("Total Text", rect((0, 0), (1, 1), (0.5, 0.5), (40, 0), (-80, 0)), "x0", 48, INK, "MiddleLeft",
                      style="Bold"),
            ]),
            ui("Grid", rect((0.5, 0.5), None, (0.5, 0.5), (0, -30), (1140, 600)), [], grid),
            icon_button("Previous Button", rect((0, 0), None, (0, 0), (40, 30), (110, 110)),
                        [call("selectLevelPrevious")], "icon_back"),
            icon_button("Forward Button", rect((1, 0), None, (1, 0), (-40, 30), (110, 110)),
                        [call("selectLevelForward")], "icon_forward"),
            icon_button("Close Button", rect((0, 1), None, (0, 1), (20, -20), (100, 100)),
                        [call("backFromLevelSelectionPanel")], "icon_close"),
        ]),
        ui("Selected Level Panel", stretch(), [image((0, 0, 0, 0.45))], [
            ui("Card", rect(size=(760, 860)), [image(CREAM, "panel_cream", sliced=(48, 48, 48, 48))], [
                label("Level Name Text", rect((0, 1), (1, 1), (0.5, 1), (0, -20), (-40, 90)), "", 54, INK,
                      style="Bold"),
                label("Level Difficulty Text", rect((0, 1), (1, 1), (0.5, 1), (0, -100), (-40, 60)), "", 36,
                      (0.4, 0.35, 0.5, 1)),
                selected,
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
        # The lobby's panels (the multiplayer screens fill them).
        card("Games List Panel", (1200, 860), [
            label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -30), (0, 90)), "", 50, INK, key="join_a_game"),
            ui("Content", rect((0, 0), (1, 1), (0.5, 0.5), (0, -40), (-80, -240)), []),
            back_button()]),
        card("Clients List Panel", (1200, 860), [
            label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -30), (0, 120)), "", 44, INK, key="host_wait_for_players"),
            ui("Content", rect((0, 0), (1, 1), (0.5, 0.5), (0, -40), (-80, -300)), []),
            back_button()]),
        card("Network Help Panel", (1200, 700), [
            label("Text", stretch(40), "", 36, INK, key=lobby_note),
            icon_button("Close Button", rect((1, 1), None, (1, 1), (-16, -16), (90, 90)),
                        [call("toggleNetworkHelpPanel")], "icon_close")]),
        card("Wait For Host To Start Panel", (1100, 500), [label("Text", stretch(40), "", 42, INK,
                                                                 key="waiting_for_host_to_start")]),
        card("Wait For Host To Setup AR Panel", (1100, 500), [label("Text", stretch(40), "", 42, INK,
                                                                    key="waiting_for_host_to_setup_AR")]),
        card("Host Start Blocker Panel", (1100, 500), [label("Text", stretch(40), "", 38, INK,
                                                             key="error_client_low_version")]),
        card("Client Connect Error Panel", (1100, 500), [label("Text", stretch(40), "", 38, INK,
                                                               key="error_host_low_version")]),
        # drawn over every panel, in the free strip at the bottom between the level pages' arrows
        save_notice(C),
    ]
    root = {"name": C, "layer": "UI",
            "components": [{"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5},
                           stretch(), {"type": "AudioSource", "loop": True}, menu,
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
    return ["scenes/MainMenu.json"]


def main(argv=()):
    write(os.path.join(ASSETS, "scenes", "MainMenu.json"), main_menu())


if __name__ == "__main__":
    main(sys.argv[1:])
