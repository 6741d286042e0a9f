#!/usr/bin/env python3
"""Writes the in-level templates (assets/templates/LevelUI.json, LevelBasics.json, the AR placement
templates LevelBasicsIos.json and LevelBasicsAndroid.json, and the ready-list
cells) and the countdown animation (assets/animations/countdown.json).

Run from the repository root:  python3 tools/make_ui.py
Pictures and sounds are used where the art and sound tools make them (tools/assetnames.py);
otherwise plain colours and no clip.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from uibuild import (action, button, icon_button, image, label, rect, save_notice, sound_or_none, stretch,  # noqa: E402
                     text, ui)

ASSETS = os.path.join(os.path.dirname(__file__), "..", "assets")
R = "LevelUI"
UIH = "UIHandler"

DARK = (0.08, 0.1, 0.16, 0.72)
CREAM = (1.0, 0.97, 0.9, 0.97)
INK = (0.16, 0.14, 0.2, 1)
GOLD = (1.0, 0.83, 0.25, 1)


def without_none(d):
    return {k: v for k, v in d.items() if v is not None}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def call(method, arg=None):
    return action(R, UIH, method, arg)


def feedback_call(method):
    return action(R, "RoundFeedback", method)


def modal(name, question_key, yes, no, yes_key="button_yes", no_key="button_no", question=None):
    return ui(name, stretch(), [image((0, 0, 0, 0.45))], [
        ui("Card", rect(size=(1000, 560)), [image(CREAM, "panel_cream", sliced=(48, 48, 48, 48))], [
            label("Question", rect((0, 1), (1, 1), (0.5, 1), (0, -40), (-80, 330)), question or "", 44, INK,
                  key=question_key),
            button("Yes Button", rect((0.5, 0), None, (0.5, 0), (-220, 60), (360, 120)), yes, sprite="button_green",
                   caption_key=yes_key),
            button("No Button", rect((0.5, 0), None, (0.5, 0), (220, 60), (360, 120)), no, sprite="button_red",
                   caption_key=no_key),
        ]),
    ], active=False)


def side_button(name, column, row, method, icon, active=None):
    """A 120-unit button of the open side menu in `column` (0, 1) and `row` (0 at the top)."""
    return icon_button(name, rect((0, 1), None, (0, 1), (26 + column * 148, -20 - row * 140), (120, 120)),
                       [call(method)], icon, active=active)


def hud():
    top = (0, 1)
    return ui("HUD", stretch(), [], [
        ui("Score Panel", rect((0.5, 1), None, (0.5, 1), (0, -24), (300, 110)),
           [image(DARK, "panel_dark", sliced=(48, 48, 48, 48))], [
               ui("Clock Icon", rect((0, 0.5), None, (0, 0.5), (20, 0), (70, 70)),
                  [image((1, 1, 1, 1), "icon_clock", raycast=False)]),
               label("Score Text", rect((0, 0), (1, 1), (0.5, 0.5), (40, 0), (-100, 0)), "500", 64, (1, 1, 1, 1),
                     style="Bold"),
           ]),
        ui("Targets Panel", rect((1, 1), None, (1, 1), (-24, -24), (240, 110)),
           [image(DARK, "panel_dark", sliced=(48, 48, 48, 48))], [
               ui("Target Icon", rect((0, 0.5), None, (0, 0.5), (20, 0), (70, 70)),
                  [image((1, 1, 1, 1), "icon_target", raycast=False)]),
               label("Targets Left Text", rect((0, 0), (1, 1), (0.5, 0.5), (40, 0), (-100, 0)), "0", 64,
                     (1, 1, 1, 1), style="Bold"),
           ]),
        # the egg counter on a dark pill like the panels above it, readable on a pale level too
        ui("Eggs Panel", rect((1, 1), None, (1, 1), (-24, -150), (240, 90)), [], [
            ui("Eggs Left Image", stretch(), [image(DARK, "panel_dark", sliced=(40, 40, 40, 40), raycast=False)], [
                ui("Egg Icon", rect((0, 0.5), None, (0, 0.5), (20, 0), (64, 64)),
                   [image((1, 1, 1, 1), "icon_egg", raycast=False)]),
            ], active=False),
            label("Eggs Left Text", rect((0, 0), (1, 1), (0.5, 0.5), (40, 0), (-100, 0)), "0", 48, (1, 1, 1, 1),
                  style="Bold", active=False),
        ]),
        icon_button("Skip Button", rect((1, 0), None, (1, 0), (-32, 32), (140, 140)), [call("skipButtonPressed")],
                    "icon_skip"),
        # the hint: greyed with the seconds left while it recharges, its bar filling up
        ui("Hint Button", rect((1, 0), None, (1, 0), (-196, 32), (180, 140)),
           [image((1, 1, 1, 1), "button_yellow", sliced=(40, 40, 40, 40)),
            {"type": "Button", "onClick": [feedback_call("hintTapped")]}], [
               ui("Icon", rect((0.5, 1), None, (0.5, 1), (0, -8), (64, 64)),
                  [image((1, 1, 1, 1), "icon_hint", raycast=False)]),
               label("Label", rect((0, 0), (1, 0), (0.5, 0), (0, 26), (-16, 44)), "", 32, (1, 1, 1, 1), style="Bold"),
               ui("Bar", rect((0, 0), (1, 0), (0.5, 0), (0, 12), (-36, 12)),
                  [image((0.1, 0.1, 0.15, 0.55), raycast=False)], [
                      ui("Fill", rect((0, 0), (1, 1), (0, 0.5), (0, 0), (0, 0)), [image((0.35, 0.85, 0.4, 1), raycast=False)]),
                  ]),
           ]),
        # left of the targets counter (the open side menu would cover it in the other corner)
        icon_button("Level Help Button", rect((1, 1), None, (1, 1), (-282, -24), (110, 110)),
                    [feedback_call("toggleLevelHelp")], "icon_help"),
        ui("Side Menu Collapsed", rect(top, None, (0, 1), (24, -24), (130, 130)), [], [
            icon_button("Menu Button", stretch(), [call("toggleSideMenu")], "icon_menu"),
        ]),
        # Two columns of three, so that the open menu ends well above the preview card in the
        # lower-left corner (the card would otherwise cover its lower buttons).
        ui("Side Menu Expanded", rect(top, None, (0, 1), (24, -24), (320, 460)),
           [image(DARK, "panel_dark", sliced=(48, 48, 48, 48))], [
               side_button("Close Button", 0, 0, "toggleSideMenu", "icon_close"),
               side_button("Music On Button", 1, 0, "toggleMusicState", "icon_music_on"),
               side_button("Music Off Button", 1, 0, "toggleMusicState", "icon_music_off", active=False),
               side_button("Sound On Button", 0, 1, "toggleSoundState", "icon_sound_on"),
               side_button("Sound Off Button", 0, 1, "toggleSoundState", "icon_sound_off", active=False),
               side_button("Tap Mode Button", 1, 1, "toggleControlModeButton", "icon_tap"),
               side_button("Aim Mode Button", 1, 1, "toggleControlModeButton", "icon_aim", active=False),
               side_button("Help Button", 0, 2, "toggleHelpARScanPanel", "icon_help"),
               side_button("Exit Button", 1, 2, "toggleConfirmExitPanel", "icon_exit"),
           ], active=False),
    ])


def preview():
    # The panel itself spans the screen (the notch margin is applied to it at start); the card with
    # the preview camera's picture sits in its lower-left corner.
    return ui("Follow Me Panel", stretch(), [], [
        ui("Card", rect((0, 0), None, (0, 0), (32, 32), (400, 400)),
           [image((1, 1, 1, 0.95), "panel_white", sliced=(48, 48, 48, 48))], [
               # inset past the rounded corners of the frame, so the square picture stays inside it
               ui("Preview", stretch(34),
                  [{"type": "RawImage", "camera": R + "/Preview Camera"},
                   {"type": "Button", "onClick": [call("toggleBigFollowCamPreviewPanel")]}]),
           ]),
    ])


def game_over():
    medals = []
    names = ["100", "200", "300", "350", "400", "450", "470"]
    for i, n in enumerate(names):
        medals.append(ui("Medal " + n, rect((0, 0.5), None, (0.5, 0.5), (70 + i * 122, -6), (110, 110)),
                         [image((1, 1, 1, 1), "medal_%s_locked" % n, raycast=False, aspect=True)]))
    return ui("Game Over Panel", stretch(), [image((0, 0, 0, 0.35))], [
        ui("Card", rect(size=(1100, 820)), [image(CREAM, "panel_cream", sliced=(48, 48, 48, 48))], [
            label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -30), (0, 110)), "", 80, INK, style="Bold",
                  key="game_over"),
            ui("Single Player Medal Panel", rect((0.5, 1), None, (0.5, 1), (0, -150), (900, 210)),
               [image((1, 1, 1, 1), "panel_medal_purple_locked", raycast=False)], medals + [
                # below the ribbon, and hidden with it in multiplayer
                label("Score Label", rect((0.5, 1), None, (1, 1), (-30, -250), (400, 70)), "", 44, INK, "MiddleRight",
                      key="game_result_score"),
                label("Final Score Text", rect((0.5, 1), None, (0, 1), (30, -250), (400, 70)), "0", 56, INK,
                      "MiddleLeft", style="Bold"),
                label("Highest Label", rect((0.5, 1), None, (1, 1), (-30, -330), (400, 70)), "", 44, INK,
                      "MiddleRight", key="game_result_highest_score"),
                label("Highest Score Text", rect((0.5, 1), None, (0, 1), (30, -330), (400, 70)), "0", 56, INK,
                      "MiddleLeft", style="Bold"),
                label("Hints Used Text", rect((0.5, 1), None, (0.5, 1), (0, -405), (800, 60)), "", 38, INK),
               ]),
            ui("Multiplayer Medal Panel", rect((0.5, 1), None, (0.5, 1), (0, -150), (900, 420)), [], [
                ui("Rank Medal", rect((0, 1), None, (0, 1), (40, -20), (200, 200)),
                   [image((1, 1, 1, 1), "medal_multiplayer_none", raycast=False)]),
                label("Rank Label", rect((0, 1), None, (0, 1), (280, -20), (440, 70)), "", 40, INK, "MiddleLeft",
                      key="game_result_final_ranking"),
                label("Final Ranking Text", rect((0, 1), None, (0, 1), (740, -20), (160, 70)), "0", 56, INK,
                      "MiddleLeft", style="Bold"),
                label("Found Label", rect((0, 1), None, (0, 1), (280, -110), (440, 70)), "", 40, INK, "MiddleLeft",
                      key="game_result_found_objects"),
                label("Found Objects Text", rect((0, 1), None, (0, 1), (740, -110), (160, 70)), "0", 56, INK,
                      "MiddleLeft", style="Bold"),
                label("Time Label", rect((0, 1), None, (0, 1), (280, -200), (440, 70)), "", 40, INK, "MiddleLeft",
                      key="game_result_time"),
                label("Time Text", rect((0, 1), None, (0, 1), (740, -200), (160, 70)), "0", 56, INK, "MiddleLeft",
                      style="Bold"),
            ], active=False),
            button("Restart Button", rect((0.5, 0), None, (0.5, 0), (-265, 50), (500, 130)),
                   [call("restartLevelTapped")], sprite="button_green", caption_key="button_play_again"),
            button("Quit Button", rect((0.5, 0), None, (0.5, 0), (265, 50), (500, 130)), [call("quitGame")],
                   sprite="button_red", caption_key="button_quit"),
        ]),
    ], active=False)


def round_feedback():
    """What a round shows beyond its rules (hunt/RoundFeedback.h): none of it catches the pointer."""
    def overlay(name, sprite, size=100, active=False):
        return ui(name, rect((0, 0), None, (0.5, 0.5), (0, 0), (size, size)),
                  [image((1, 1, 1, 1), sprite, raycast=False)], active=active)
    marks = [overlay("Mark %d" % i, "miss_cross", 64) for i in range(4)]
    stars = [ui("Star %d" % i, rect((0.5, 0.5), None, (0.5, 0.5), (0, 0), (64, 64)),
                [image((1, 1, 1, 1), "sparkle_star", raycast=False)]) for i in range(8)]
    return ui("Round Feedback", stretch(), [], [
        overlay("Hint Glow", "hint_glow", 560),
        overlay("Hint Ring", "hint_ring", 300),
        ui("Miss Marks", stretch(), [], marks),
        ui("Sparkles", rect((0, 0), None, (0.5, 0.5), (0, 0), (10, 10)), [], stars, active=False),
        overlay("Found Mark", "found_mark_contrast", 220),
        # a double of the preview card for the pause after a find: the copy lands in it
        ui("Found Card", rect((0, 0), None, (0, 0), (32, 32), (400, 400)),
           [image((1, 1, 1, 0.95), "panel_white", sliced=(48, 48, 48, 48), raycast=False)], [
               ui("Picture", stretch(34), [{"type": "RawImage", "camera": R + "/Preview Camera", "raycastTarget": False}]),
               ui("Check", rect((1, 1), None, (0.5, 0.5), (-40, -40), (96, 96)),
                  [image((1, 1, 1, 1), "button_checkmark_checked", raycast=False)]),
           ], active=False),
        ui("Found Copy", rect((0, 0), None, (0.5, 0.5), (0, 0), (110, 110)),
           [image((1, 1, 1, 0.95), "panel_white", sliced=(48, 48, 48, 48), raycast=False)], [
               ui("Picture", stretch(12), [{"type": "RawImage", "camera": R + "/Preview Camera", "raycastTarget": False}]),
           ], active=False),
    ])


def level_help():
    return ui("Level Help Panel", stretch(), [image((0, 0, 0, 0.5))], [
        ui("Card", rect(size=(1560, 900)), [image(CREAM, "panel_cream", sliced=(48, 48, 48, 48))], [
            label("Title", rect((0, 1), (1, 1), (0.5, 1), (0, -24), (-200, 90)), "", 56, INK, style="Bold",
                  key="help_title"),
            label("Controls", rect((0, 0), (1, 1), (0.5, 0.5), (0, -50), (-110, -190)), "", 30, INK, "UpperLeft"),
            icon_button("Close Button", rect((1, 1), None, (1, 1), (-14, -14), (100, 100)),
                        [feedback_call("toggleLevelHelp")], "icon_close"),
        ]),
    ], active=False)


def banner(name, key, col, active=False):
    # high in the picture, under the clock: the middle, where a find usually is, stays in sight
    # for its pop
    return ui(name, rect((0.5, 0.5), None, (0.5, 0.5), (0, 280), (1100, 200)),
              [image(col, "button_white", sliced=(40, 40, 40, 40), raycast=False)], [
                  label("Message", stretch(20), "", 64, INK, style="Bold", key=key),
              ], active=active)


def waiting_panel(name, key, with_list=False):
    kids = [label("Message", rect((0, 1), (1, 1), (0.5, 1), (0, -30), (-60, 200)), "", 44, INK, key=key)]
    if with_list:
        kids.append(ui("Clients List Content", rect((0, 0), (1, 1), (0.5, 0.5), (0, -60), (-80, -300)), []))
    # 1000 wide on a 16:9 screen; as wide as the screen less the preview card's corner on both
    # sides on a squarer one, where a fixed width would lie over the card
    return ui(name, rect((0, 0.5), (1, 0.5), (0.5, 0.5), (0, 0), (-920, 700)),
              [image(CREAM, "panel_cream", sliced=(48, 48, 48, 48))], kids,
              active=False)


def countdown_numbers():
    kids = []
    for name, value, col, key in (("Three", "3", GOLD, None), ("Two", "2", GOLD, None), ("One", "1", GOLD, None),
                                  ("Go", "", (0.45, 0.9, 0.4, 1), "countdown_go")):
        kids.append(ui(name, rect(size=(800, 400)), text(value, 260, col, style="Bold", key=key), active=False))
    return ui("Countdown", stretch(), [], kids, active=False)


def level_ui():
    h = R + "/"
    root = {
        "name": R, "layer": "UI",
        "components": [
            {"type": "Canvas", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5},
            stretch(),
            {"type": "AudioSource", "loop": True},
            {"type": "Animator", "controller": "countdown"},
            without_none({"type": "CountdownSounds", "beepSound": sound_or_none("countdown_beep"),
                          "goSound": sound_or_none("countdown_go")}),
            without_none({"type": UIH,
             "setupARHintPanel": h + "Setup AR Hint Panel",
             "waitForClientsPanel": h + "Wait For Clients Panel",
             "waitForOtherClientsPanel": h + "Wait For Other Clients Panel",
             "bigFollowCamPreviewPanel": h + "Big Preview Panel",
             "clientsListContent": h + "Wait For Clients Panel/Clients List Content",
             "clientsCellTemplate": "ClientCell",
             "clientReadyCellTemplate": "ClientReadyCell",
             "helpARScanPanel": h + "Help AR Scan Panel",
             "sideMenuExpanded": h + "HUD/Side Menu Expanded",
             "sideMenuCollapsed": h + "HUD/Side Menu Collapsed",
             "followMePanel": h + "Follow Me Panel",
             "confirmSkipPanel": h + "Confirm Skip Panel",
             "confirmExitPanel": h + "Confirm Exit Panel",
             "gameOverPanel": h + "Game Over Panel",
             "acceptSkipVotePanel": h + "Accept Skip Vote Panel",
             "crosshairOverlay": h + "Crosshair",
             "resetARSetupButton": h + "Setup AR Hint Panel/Reset AR Button",
             "musicOnButton": h + "HUD/Side Menu Expanded/Music On Button",
             "musicOffButton": h + "HUD/Side Menu Expanded/Music Off Button",
             "soundOnButton": h + "HUD/Side Menu Expanded/Sound On Button",
             "soundOffButton": h + "HUD/Side Menu Expanded/Sound Off Button",
             "controlModeTapButton": h + "HUD/Side Menu Expanded/Tap Mode Button",
             "controlModeAimButton": h + "HUD/Side Menu Expanded/Aim Mode Button",
             "singlePlayerMedalPanel": h + "Game Over Panel/Card/Single Player Medal Panel",
             "medal100": h + "Game Over Panel/Card/Single Player Medal Panel/Medal 100",
             "medal200": h + "Game Over Panel/Card/Single Player Medal Panel/Medal 200",
             "medal300": h + "Game Over Panel/Card/Single Player Medal Panel/Medal 300",
             "medal350": h + "Game Over Panel/Card/Single Player Medal Panel/Medal 350",
             "medal400": h + "Game Over Panel/Card/Single Player Medal Panel/Medal 400",
             "medal450": h + "Game Over Panel/Card/Single Player Medal Panel/Medal 450",
             "medal470": h + "Game Over Panel/Card/Single Player Medal Panel/Medal 470",
             "finalScoreText": h + "Game Over Panel/Card/Single Player Medal Panel/Final Score Text",
             "highestScoreText": h + "Game Over Panel/Card/Single Player Medal Panel/Highest Score Text",
             "networkErrorPanel": h + "Network Error Panel",
             "multiplayerMedalPanel": h + "Game Over Panel/Card/Multiplayer Medal Panel",
             "finalRankingMedal": h + "Game Over Panel/Card/Multiplayer Medal Panel/Rank Medal",
             "finalRankingText": h + "Game Over Panel/Card/Multiplayer Medal Panel/Final Ranking Text",
             "timeFinalMultiplayerText": h + "Game Over Panel/Card/Multiplayer Medal Panel/Time Text",
             "foundObjectsText": h + "Game Over Panel/Card/Multiplayer Medal Panel/Found Objects Text",
             "FoundItUI": h + "Found It UI",
             "OtherPlayerFasterUI": h + "Other Player Faster UI",
             "followCam": h + "Preview Camera",
             "scoreText": h + "HUD/Score Panel/Score Text",
             "targetCountdownText": h + "HUD/Targets Panel/Targets Left Text",
             "ARWorldShareMainPanel": h + "AR World Share Panel",
             "ARWorldShareButton": h + "Setup AR Hint Panel/World Share Button",
             "ARWorldShareToggleYes": h + "AR World Share Panel/Card/Yes Toggle",
             "ARWorldShareToggleNo": h + "AR World Share Panel/Card/No Toggle",
             "foundEggPanel": h + "Found Egg Panel",
             "eggsLeftImage": h + "HUD/Eggs Panel/Eggs Left Image",
             "eggsLeftText": h + "HUD/Eggs Panel/Eggs Left Text",
             "foundAllEggsPanel": h + "Found All Eggs Panel",
             "allEggsFound": h + "Found All Eggs Panel/Card/Message",
             "restartLevelButton": h + "Game Over Panel/Card/Restart Button",
             "androidToastPanel": h + "Android Toast", "androidToastText": h + "Android Toast/Text",
             "buttonPressSound": sound_or_none("click"), "targetFoundSound": sound_or_none("found_it"),
             "gameOverSound": sound_or_none("game_over")}),
            # the pad between a question's (or the result's) buttons: RoundFeedback switches it on
            # while one is open; the arrow keys stay view keys
            {"type": "UiNavigation", "keyboard": False, "enabled": False},
            without_none({"type": "RoundFeedback",
                          "hintButton": h + "HUD/Hint Button", "hintButtonImage": h + "HUD/Hint Button",
                          "hintButtonText": h + "HUD/Hint Button/Label", "hintBarFill": h + "HUD/Hint Button/Bar/Fill",
                          "hintGlow": h + "Round Feedback/Hint Glow", "hintRing": h + "Round Feedback/Hint Ring",
                          "missMarks": h + "Round Feedback/Miss Marks", "sparkles": h + "Round Feedback/Sparkles",
                          "foundMark": h + "Round Feedback/Found Mark", "foundCopy": h + "Round Feedback/Found Copy",
                          "foundCard": h + "Round Feedback/Found Card", "lastFindBanner": h + "Last Find Banner",
                          "levelHelpPanel": h + "Level Help Panel", "helpControlsText": h + "Level Help Panel/Card/Controls",
                          "hintsUsedText": h + "Game Over Panel/Card/Single Player Medal Panel/Hints Used Text",
                          "scorePanel": h + "HUD/Score Panel", "scoreText": h + "HUD/Score Panel/Score Text",
                          "missSound": sound_or_none("miss_buzz"), "tickSound": sound_or_none("clock_tick"),
                          "hintSound": sound_or_none("hint_chime")}),
        ],
        "children": [
            {"name": "Preview Camera", "position": [0, -1000, 0], "components": [
                {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.05, "farClipPlane": 200,
                 "cullingMask": 256, "depth": 1, "clearFlags": "SolidColor",
                 "backgroundColor": [0.93, 0.95, 1.0, 1], "targetTextureSize": [384, 384]}]},
            round_feedback(),
            hud(),
            preview(),
            # under the overlays and questions, in the free strip at the bottom between the
            # preview card and the skip button
            save_notice(R),
            ui("Crosshair", rect(size=(140, 140)), [image((1, 1, 1, 1), "crosshair", raycast=False)],
               active=False, tag="ClickThrough"),
            banner("Found It UI", "game_action_score", (1, 1, 1, 0.95)),
            banner("Other Player Faster UI", None, (1, 0.9, 0.85, 0.95)),
            ui("Found Egg Panel", rect((0.5, 0), None, (0.5, 0), (0, 180), (700, 150)),
               [image((1, 1, 1, 0.95), "button_white", sliced=(40, 40, 40, 40), raycast=False)], [
                   ui("Egg", rect((0, 0.5), None, (0, 0.5), (20, 0), (110, 110)),
                      [image((1, 1, 1, 1), "egg_found", raycast=False)]),
                   label("Message", rect((0, 0), (1, 1), (0.5, 0.5), (60, 0), (-160, 0)), "", 48, INK,
                         style="Bold", key="egg_found"),
               ], active=False),
            # narrower than the gap between the preview card and the hint button: 1000 by 180 on a
            # 16:9 screen; on a squarer one narrower (the screen's width less 920) and taller
            # (0.3 of its height less 144), so that the message still fits on three lines
            ui("Found All Eggs Panel", rect((0, 0), (1, 0.3), (0.5, 0), (0, 120), (-920, -144)),
               [image((1, 1, 1, 0.95), "button_white", sliced=(40, 40, 40, 40), raycast=False)], [
                   ui("Card", stretch(), [], [label("Message", stretch(16), "", 44, INK, style="Bold")]),
               ], active=False),
            countdown_numbers(),
            # the Android toast: a short dark notice low on the screen, above everything but the questions
            ui("Android Toast", rect((0.5, 0), None, (0.5, 0), (0, 330), (1100, 110)),
               [image((0.1, 0.1, 0.1, 0.85), "button_white", sliced=(40, 40, 40, 40), raycast=False)],
               [label("Text", stretch(16), "", 36, (1, 1, 1, 1))], active=False),
            modal("Confirm Skip Panel", None, [call("confirmSkip")], [call("cancelSkip")]),
            modal("Confirm Exit Panel", "game_action_quit", [call("quitGame")], [call("toggleConfirmExitPanel")]),
            modal("Accept Skip Vote Panel", "game_action_skip_multiplayer", [call("acceptSkipVote")],
                  [call("hideAcceptSkipVotePanel")]),
            game_over(),
            # the found-it banner of the last find, over the result card it holds back for a moment
            banner("Last Find Banner", "game_action_score", (1, 1, 1, 0.95)),
            waiting_panel("Wait For Clients Panel", "wait_for_other_clients_cheer_text", with_list=True),
            waiting_panel("Wait For Other Clients Panel", "wait_for_other_clients_text"),
            ui("Setup AR Hint Panel", rect((0.5, 1), None, (0.5, 1), (0, -160), (1300, 260)),
               [image(DARK, "panel_dark", sliced=(48, 48, 48, 48))], [
                   label("Hint", stretch(24), "", 40, (1, 1, 1, 1), key="setup_ar_big_text"),
                   button("SetupARButton", rect((0.5, 0), None, (0.5, 1), (0, -20), (360, 110)),
                          [call("cancelSetupARWorld")], sprite="button_red", caption_key="button_cancel"),
                   button("Reset AR Button", rect((1, 0), None, (1, 1), (0, -20), (400, 110)),
                          [call("resetWorldMapping")], sprite="button_yellow", caption_key="button_reset"),
                   button("World Share Button", rect((0, 0), None, (0, 1), (0, -20), (400, 110)),
                          [call("toggleARWorldSharePanel")], sprite="button_blue", caption_key="button_world_share"),
               ], active=False),
            # over a dimmed backdrop: the card would otherwise lie over the preview card
            ui("Help AR Scan Panel", stretch(), [image((0, 0, 0, 0.45))], [
                ui("Card", rect(size=(1200, 700)), [image(CREAM, "panel_cream", sliced=(48, 48, 48, 48))], [
                    label("Help", stretch(40), "", 40, INK, key="help_hint_text"),
                    icon_button("Close Button", rect((1, 1), None, (1, 1), (-10, -10), (100, 100)),
                                [call("toggleHelpARScanPanel")], "icon_close"),
                ]),
            ], active=False),
            level_help(),
            ui("Big Preview Panel", rect(size=(900, 900)), [image((1, 1, 1, 0.96), "panel_white", sliced=(48, 48, 48, 48))], [
                ui("Preview", stretch(40), [{"type": "RawImage", "camera": R + "/Preview Camera"},
                                           {"type": "Button", "onClick": [call("toggleBigFollowCamPreviewPanel")]}]),
            ], active=False),
            ui("AR World Share Panel", stretch(), [image((0, 0, 0, 0.45))], [
                ui("Card", rect(size=(1100, 600)), [image(CREAM, "panel_cream", sliced=(48, 48, 48, 48))], [
                    ui("Yes Toggle", rect((0, 1), None, (0, 1), (60, -90), (90, 90)),
                       [image((1, 1, 1, 1), "button_checkmark_unchecked"),
                        {"type": "Button", "onClick": [call("ARWorldShareNewStatus", True)]}]),
                    label("Yes Text", rect((0, 1), None, (0, 1), (180, -60), (860, 160)), "", 34, INK, "MiddleLeft",
                          key="share_arworld_yes_text"),
                    ui("No Toggle", rect((0, 1), None, (0, 1), (60, -290), (90, 90)),
                       [image((1, 1, 1, 1), "button_checkmark_checked"),
                        {"type": "Button", "onClick": [call("ARWorldShareNewStatus", False)]}]),
                    label("No Text", rect((0, 1), None, (0, 1), (180, -260), (860, 160)), "", 34, INK, "MiddleLeft",
                          key="share_arworld_no_text"),
                    button("Ok Button", rect((0.5, 0), None, (0.5, 0), (0, 40), (300, 110)),
                           [call("toggleARWorldSharePanel")], sprite="button_green", caption_key="button_ok"),
                ]),
            ], active=False),
            ui("Network Error Panel", stretch(), [image((0, 0, 0, 0.55))], [
                ui("Card", rect(size=(1100, 600)), [image(CREAM, "panel_cream", sliced=(48, 48, 48, 48))], [
                    label("Message", rect((0, 1), (1, 1), (0.5, 1), (0, -40), (-80, 380)), "", 40, INK,
                          key="game_network_error"),
                    button("Ok Button", rect((0.5, 0), None, (0.5, 0), (0, 40), (360, 120)), [call("quitGame")],
                           sprite="button_red", caption_key="button_ok"),
                ]),
            ], active=False),
        ],
    }
    return {"objects": [root]}


def level_basics():
    return {"objects": [{
        "name": "LevelBasics",
        "components": [
            {"type": "LevelInitializer", "fallBackCam": "LevelBasics/Fallback Camera"},
            {"type": "LevelManager", "fallBackCam": "LevelBasics/Fallback Camera"},
        ],
        "children": [
            {"name": "Fallback Camera", "tag": "MainCamera", "position": [0, 20, 20],
             "components": [{"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.3, "farClipPlane": 400}]},
            {"name": "Gestures", "components": [{"type": "TouchGestureRecognizer", "enabled": False}]},
        ],
    }]}


def ar_cameras(root):
    """The AR camera (camera image and plane visuals) and the scaled camera that renders the level."""
    return [
        {"name": "AR Camera", "components": [
            {"type": "Camera", "clearFlags": "Depth", "depth": -50, "cullingMask": -1, "fieldOfView": 60,
             "nearClipPlane": 0.02,
             "farClipPlane": 50}]},
        {"name": "Scaled Camera", "tag": "MainCamera", "components": [
            {"type": "Camera", "clearFlags": "Depth", "depth": 0, "cullingMask": 0, "nearClipPlane": 0.05,
             "farClipPlane": 2000}]},
    ]


def level_basics_ar(name, initializer, rig_name, rig_components, rig_active):
    """The AR set-up of a platform: the placement, the round logic picking through the scaled camera,
    the fallback camera (used when AR is switched off) and the AR camera rig."""
    rig = name + "/" + rig_name
    initializer = dict(initializer, fallBackCam=name + "/Fallback Camera", AR_Root=rig)
    rig_components = [{"type": "ARCamTransform", "arCamera": rig + "/AR Camera",
                       "scaledCamera": rig + "/Scaled Camera"}] + rig_components
    rig_object = {"name": rig_name, "components": rig_components, "children": ar_cameras(rig)}
    if not rig_active:
        rig_object["active"] = False
    return {"objects": [{
        "name": name,
        "components": [
            initializer,
            {"type": "LevelManager", "fallBackCam": name + "/Fallback Camera",
             "scaledCamera": rig + "/Scaled Camera"},
        ],
        "children": [
            {"name": "Fallback Camera", "tag": "MainCamera", "position": [0, 20, 20],
             "components": [{"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.3, "farClipPlane": 400}]},
            {"name": "Gestures", "components": [{"type": "TouchGestureRecognizer", "enabled": False}]},
            rig_object,
        ],
    }]}


def level_basics_ios():
    name = "LevelBasicsIos"
    return level_basics_ar(name, {"type": "LevelInitializerIOS", "cameraManager": name + "/AR Root"}, "AR Root",
                           [{"type": "ARCameraManager"}], True)


def level_basics_android():
    name = "LevelBasicsAndroid"
    return level_basics_ar(name, {"type": "LevelInitializerAndroid",
                                  "FirstPersonCamera": name + "/ARCore Device/AR Camera"},
                           "ARCore Device", [{"type": "DetectedPlaneVisualizer"}], False)


def client_cell(name, col):
    return {"objects": [ui(name, rect((0, 1), (1, 1), (0.5, 1), (0, 0), (0, 90)),
                           [image(col, "button_white", sliced=(40, 40, 40, 40))],
                           [label("Label", stretch(10), "", 38, INK)])]}


def countdown_controller():
    def show(path, t0, t1):
        return {"path": path, "property": "active", "keys": [[0, 0], [t0, 1], [t1, 0]]}

    def pop(path, t0):
        return {"path": path, "property": "localScale",
                "keys": [[t0, 1.8, 1.8, 1], [t0 + 0.25, 1, 1, 1], [t0 + 0.9, 0.85, 0.85, 1]]}

    return {
        "parameters": {"runCountdown": False},
        "entry": "Idle",
        "states": [
            {"name": "Idle", "transitions": [{"to": "Countdown", "when": {"runCountdown": True}}]},
            {"name": "Countdown", "behaviours": ["TriggerGameStart"],
             "clip": {"length": 4.0, "tracks": [
                 {"path": "Countdown", "property": "active", "keys": [[0, 1], [4, 0]]},
                 show("Countdown/Three", 0, 1), show("Countdown/Two", 1, 2), show("Countdown/One", 2, 3),
                 show("Countdown/Go", 3, 4),
                 pop("Countdown/Three", 0), pop("Countdown/Two", 1), pop("Countdown/One", 2), pop("Countdown/Go", 3)],
                 "events": [{"time": 0.0, "method": "beep"}, {"time": 1.0, "method": "beep"},
                            {"time": 2.0, "method": "beep"}, {"time": 3.0, "method": "go"}]},
             "transitions": [{"to": "Idle", "exitTime": 1.0}]},
        ],
    }


def outputs():
    """The files this tool writes, relative to assets/."""
    return ["templates/LevelUI.json", "templates/LevelBasics.json", "templates/LevelBasicsIos.json",
            "templates/LevelBasicsAndroid.json", "templates/ClientCell.json",
            "templates/ClientReadyCell.json", "animations/countdown.json"]


def main(argv=()):
    write(os.path.join(ASSETS, "templates", "LevelUI.json"), level_ui())
    write(os.path.join(ASSETS, "templates", "LevelBasics.json"), level_basics())
    write(os.path.join(ASSETS, "templates", "LevelBasicsIos.json"), level_basics_ios())
    write(os.path.join(ASSETS, "templates", "LevelBasicsAndroid.json"), level_basics_android())
    write(os.path.join(ASSETS, "templates", "ClientCell.json"), client_cell("ClientCell", (1, 0.92, 0.85, 1)))
    write(os.path.join(ASSETS, "templates", "ClientReadyCell.json"), client_cell("ClientReadyCell", (0.8, 1, 0.8, 1)))
    write(os.path.join(ASSETS, "animations", "countdown.json"), countdown_controller())


if __name__ == "__main__":
    main(sys.argv[1:])
