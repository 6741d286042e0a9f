"""Helpers for writing interface objects of scene and template files (used by make_ui.py and
make_menu.py)."""

from assetnames import sound_names, sprite_names


def sprite_or_none(name):
    """The sprite name when the art tools draw that picture, otherwise None (a plain colour)."""
    return name if name and name in sprite_names() else None


def sound_or_none(name):
    """The clip name when the sound tools make that sound, otherwise None (the field stays unset)."""
    return name if name in sound_names() else None


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=0):
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-2 * inset, -2 * inset))


def image(col=(1, 1, 1, 1), sprite=None, sliced=None, raycast=True, aspect=False):
    c = {"type": "Image", "color": list(col)}
    s = sprite_or_none(sprite)
    if s:
        c["sprite"] = s
        if sliced:
            c["imageType"] = "Sliced"
            c["border"] = list(sliced)
    if not raycast:
        c["raycastTarget"] = False
    if aspect:
        c["preserveAspect"] = True
    return c


def text(value="", size=36, col=(1, 1, 1, 1), align="MiddleCenter", style=None, key=None, rich=False):
    comps = [{"type": "RichText" if rich else "Text", "text": value, "fontSize": size, "color": list(col),
              "alignment": align}]
    if style:
        comps[0]["fontStyle"] = style
    if key:
        comps.append({"type": "LocalizedText", "stringKey": key})
    return comps


def ui(name, rt, components=None, children=None, active=None, tag=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    o["layer"] = "UI"
    o["components"] = [rt] + (components or [])
    if children:
        o["children"] = children
    return o


def label(name, rt, value="", size=36, col=(1, 1, 1, 1), align="MiddleCenter", style=None, key=None, active=None):
    return ui(name, rt, text(value, size, col, align, style, key), active=active)


def action(target, component, method, arg=None):
    a = {"target": target, "component": component, "method": method}
    if arg is not None:
        a["arg"] = arg
    return a


def button(name, rt, actions, col=(1, 1, 1, 1), sprite="button_blue", caption=None, caption_key=None,
           caption_size=40, active=None, children=None, tag=None):
    kids = list(children or [])
    if caption is not None or caption_key:
        kids.append(label("Caption", stretch(), caption or "", caption_size, (1, 1, 1, 1), style="Bold",
                          key=caption_key))
    return ui(name, rt, [image(col, sprite, sliced=(40, 40, 40, 40)), {"type": "Button", "onClick": actions}],
              kids, active=active, tag=tag)


def icon_button(name, rt, actions, icon, fallback=(0.2, 0.45, 0.85, 1), active=None, tag=None):
    if sprite_or_none(icon):
        comps = [image((1, 1, 1, 1), icon), {"type": "Button", "onClick": actions}]
        return ui(name, rt, comps, active=active, tag=tag)
    # without the icon picture: a coloured square with a short caption
    return button(name, rt, actions, fallback, None, caption=icon.replace("icon_", "")[:5], caption_size=22,
                  active=active, tag=tag)


def save_notice(parent_path, width=800, height=78, y=8):
    """The banner at the bottom of the screen that tells the player their progress is not being
    saved (the SaveStatusNotice component shows it, with its text, while the settings store
    cannot write; it is hidden otherwise). It catches no pointer."""
    path = parent_path + "/Save Notice"
    message = text("", 24, (1, 1, 1, 1))
    message[0]["raycastTarget"] = False
    return ui("Save Notice", stretch(), [{"type": "SaveStatusNotice", "banner": path + "/Banner",
                                          "message": path + "/Banner/Message"}], [
        ui("Banner", rect((0.5, 0), None, (0.5, 0), (0, y), (width, height)),
           [image((0.62, 0.16, 0.12, 0.9), "button_white", sliced=(30, 30, 30, 30), raycast=False)],
           [ui("Message", stretch(10), message)], active=False),
    ])
