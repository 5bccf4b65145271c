#!/usr/bin/env python3
"""Writes the "scene" part of assets/scenes/plomvale.json (object layout of
the slot scene). Only that key is replaced; the rest of the file, including
"machine", is read right before and written back as it was (indent 2)."""
import json
import pathlib
import sys

path = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "assets/scenes/plomvale.json")

# Button order matters: entry 8 is the double-up button, entry 9 collect-bonus.
# The spin button's name is the one the window's Space key presses.
# "on": "menu" puts a button in the slot's button group (hidden while the
# paytable shows), "paytable" on the paytable page.
buttons = [
    ("Spin Button", "Spin", "btn_spin", [2.22, -3.72, -1], [1.5, 1.5], "menu"),
    ("DecreaseLinesButton", "DecreaseLines", "btn_lines_minus", [-2.36, -3.0, -1], [0.66, 0.66], "menu"),
    ("IncreaseLinesButton", "IncreaseLines", "btn_lines_plus", [-1.64, -3.0, -1], [0.66, 0.66], "menu"),
    ("DecreaseBetButton", "DecreaseBet", "btn_bet_minus", [-0.86, -3.0, -1], [0.66, 0.66], "menu"),
    ("IncreaseBetButton", "IncreaseBet", "btn_bet_plus", [-0.14, -3.0, -1], [0.66, 0.66], "menu"),
    ("PayTableButton", "PayTable", "btn_paytable", [-2.0, -4.3, -1], [1.4, 0.61], "menu"),
    ("MaxBetButton", "MaxBet", "btn_maxbet", [0.82, -3.0, -1], [1.3, 0.57], "menu"),
    ("LeaderBoardButton", "LeaderBoard", "btn_leaderboard", [-0.86, -4.3, -1], [0.66, 0.66], "menu"),
    ("DoubleButton", "Double", "btn_double", [0.36, -4.3, -1], [1.4, 0.61], "menu"),
    ("CollectBonusButton", "CollectBonus", "btn_collect", [-0.41, 3.72, -1], [1.4, 0.6], "menu"),
    ("BoostButton", "Boost", "btn_boost", [1.25, 3.72, -1], [1.25, 0.55], "menu"),
    ("LobbyButton", "Lobby", "btn_lobby", [-2.07, 3.72, -1], [1.25, 0.55], "menu"),
    ("HidePayTableButton", "HidePayTable", "btn_back", [0.155, -4.5, -6], [0.75, 0.75], "paytable"),
]

# Screen panels: art, body text, buttons (operation, art, caption, centre
# offset in pixels from the panel's centre, size in pixels). Art of 560 x 460
# drawn at 520 x 428; its dark inner area spans about 460 x 340 below the ribbon.
def btn(op, art, at, size=(190, 83), caption="", name=""):
    b = {"op": op, "sprite": art, "at": list(at), "size": list(size)}
    if caption:
        b["caption"] = caption
    if name:
        b["name"] = name
    return b

CLOSE = (205, 165)
panels = {
    "QuitPanel": {"art": "panel_quit", "body": "Leave Plomvale?\nYour coins are kept.",
                  "buttons": [btn("Yes", "btn_yes", (-105, -110)), btn("No", "btn_no", (105, -110))]},
    "MenuPanel": {"art": "panel_menu", "body": "",
                  "buttons": [btn("Mute", "btn_sound_on", (-120, 60), (96, 96), name="ONOFF"),
                              btn("InfoOn", "btn_generic", (95, 60), (190, 83), "INFO"),
                              btn("PrivacyPolicy", "btn_generic", (0, -70), (300, 83), "PRIVACY POLICY"),
                              btn("MenuQuit", "btn_close", CLOSE, (72, 72))],
                  "texts": [{"name": "OnOffText", "at": [-120, -2], "size": [120, 30], "fontSize": 22}]},
    "InfoPanel": {"art": "panel_info",
                  "body": "Line up symbols from the left on\nthe active paylines to win.\n3 or more scatters: free spins.\n3 or more bonus chests: a bonus game.\nWilds stand for any symbol but bonus.",
                  "buttons": [btn("InfoQuit", "btn_close", CLOSE, (72, 72))]},
    "RateUsPanel": {"art": "panel_rateus", "body": "Enjoying Dravolk Slots?\nTell us in the store!",
                    "buttons": [btn("rateuson", "btn_generic", (-105, -110), caption="RATE NOW"),
                                btn("rateusoff", "btn_generic", (105, -110), caption="LATER")]},
    "NoInternetPanel": {"art": "panel_nointernet", "body": "No connection.\nThis offer needs the internet.",
                        "buttons": [btn("CloseInternetPanel", "btn_generic", (0, -110), caption="OK")]},
    "OutOfMoneyPanel": {"art": "panel_outofmoney", "body": "Not enough coins for this bet.\nWatch a video for 1000 coins.",
                        "buttons": [btn("GetCoin", "btn_generic", (0, -110), (260, 83), "GET 1000 COINS")]},
    "DoubleWinPanel": {"art": "panel_doublewin", "body": "Double payout for 5 minutes\nfor one short video.",
                       "buttons": [btn("watchnow", "btn_generic", (-105, -60), caption="WATCH NOW"),
                                   btn("notnow", "btn_generic", (105, -60), caption="NOT NOW"),
                                   btn("dontofferagain", "btn_generic", (0, -150), (300, 70), "DON'T OFFER AGAIN")]},
    "BoostPanel": {"art": "panel_boost", "body": "",
                   "buttons": [btn("Doublepayout", "btn_generic", (0, 75), (320, 78), "DOUBLE PAYOUT 5 MIN"),
                               btn("Morebonus", "btn_generic", (0, -10), (320, 78), "MORE BONUS 2 MIN"),
                               btn("MoreScater", "btn_generic", (0, -95), (320, 78), "MORE SCATTERS 2 MIN"),
                               btn("quitboostpanel", "btn_close", CLOSE, (72, 72))]},
    "TriplePayoutPanel": {"art": "panel_triplepayout", "body": "Triple payout for 1 minute.\nUses one charge.",
                          "buttons": [btn("TriplexButton", "btn_generic", (0, -110), (220, 83), "USE CHARGE", "TripleXButton"),
                                      btn("TriplePayoutQuit", "btn_close", CLOSE, (72, 72))]},
    "BonusSpinPanel": {"art": "panel_bonusspin", "body": "A free bonus game is waiting!",
                       "buttons": [btn("BonusSpinWin", "btn_generic", (0, -110), caption="PLAY BONUS")]},
}

# A caption above each display: what the number is.
displays = [
    ("LineCountText", "LineCount", "LINES", [-2.0, -2.2, -1]),
    ("BetAmountText", "BetAmount", "BET", [-0.5, -2.2, -1]),
    ("TotalBetText", "TotalBet", "TOTAL BET", [0.95, -2.2, -1]),
    ("TotalWinText", "TotalWin", "WIN", [2.35, -2.2, -1]),
]

scene = {
    "camera": {"name": "SlotCamera", "position": [0.155, 0, -10], "orthographicSize": 5},
    "background": {"name": "Classic Background", "sprite": "bg_plomvale", "freeSpinSprite": "bg_freespins",
                   "position": [0.155, 0, 5], "size": [6, 10.24]},
    "reelWindow": {"center": [0.155, 0.425], "size": [5.15, 3.45]},
    "reelFrame": {"sprite": "reel_frame", "position": [0.155, 0.425, -0.5], "size": [5.72, 4.15]},
    "reelColumns": {"sprite": "reel_column", "firstX": -1.945, "spacing": 1.05, "size": [1.0, 3.45]},
    "text": {"characterSize": 0.1},
    "buttons": [{"name": n, "functionType": f, "sprite": s, "pressedSprite": s + "_down", "position": p,
                 "size": sz, "on": on} for (n, f, s, p, sz, on) in buttons],
    "winBetButtonUpLight": "btn_double_lit",
    "collectBonusButtonUpLight": "btn_collect_lit",
    "displays": [{"name": n, "functionType": f, "caption": c, "position": p, "fontSize": 30, "captionSize": 15}
                 for (n, f, c, p) in displays],
    "infoWord": {"position": [0.155, 2.88, -1], "fontSize": 22},
    "profileBar": {"sprite": "bar_profile", "position": [0.155, 4.57, 1], "size": [5.86, 0.86],
                   "coinInfo": [-1.5, 4.57, -1], "levelInfo": [0.22, 4.57, -1], "expInfo": [1.932, 4.62, -1],
                   "characterSize": 0.13, "expBarSprite": "bar_exp_fill", "expBarBack": "bar_exp_empty",
                   "icons": [["icon_coin", [-2.33, 4.57], 0.42], ["icon_level_star", [-0.33, 4.57], 0.42]]},
    "banners": {
        "bigWin": {"sprite": "banner_bigwin", "position": [0.155, 0.425, -3]},
        "fiveOfKind": {"sprite": "banner_fivekind", "position": [0.155, 0.425, -3]},
        "bigFreeSpins": {"sprite": "banner_freespins", "position": [0.155, 0.425, -3]},
        "nextLevel": {"sprite": "banner_levelup", "position": [0.155, 0.425, -3]},
        "size": [5.4, 2.7], "fontSize": 44,
    },
    "indicators": {
        "doubleWin": {"sprite": "indicator_double", "position": [-2.15, 2.9, -1]},
        "tripleWin": {"sprite": "indicator_triple", "position": [2.3, 2.9, -1]},
        "scatterCounter": {"sprite": "icon_scatter_counter", "position": [-0.2, 2.88, -1]},
        "bonusTimer": {"position": [-1.45, 2.9, -1]},
        "scatterTimer": {"position": [1.6, 2.9, -1]},
        "size": [0.8, 0.8], "fontSize": 18,
    },
    "panels": panels,
    "panelSize": [520, 428],
    "panelOffset": [0, 40],
    "hud": {
        "menu": {"sprite": "btn_menu", "anchor": [1, 1], "at": [-45, -125], "size": [60, 60]},
        "tripleX": {"anchor": [1, 1], "at": [-45, -195], "size": [64, 64]},
        "tripleCharges": {"anchor": [1, 1], "at": [-18, -172], "size": [30, 24]},
        "tripleTimer": {"anchor": [1, 1], "at": [-45, -240], "size": [90, 24]},
    },
    "particles": {"coinShower": "particle_coin", "sendDiamonds": "particle_diamond", "freeSpinFire": "particle_diamond"},
    "music": {"spin": {"clip": "music_spin_loop", "length": 30}, "freeSpins": {"clip": "music_free_spins_loop", "length": 30}},
    "bonusSymbolSound": {"clip": "bonus_symbol_land", "length": 0.6},
    "levelUpSound": {"clip": "level_up", "length": 1.5},
    "tripleX": {"idleSprite": "indicator_triple", "runningSprite": "indicator_triple"},
    "soundToggle": {"onSprite": "btn_sound_on", "offSprite": "btn_sound_off"},
    "chestGame": {
        "closedSprite": "chest_closed", "openSprite": "chest_open", "background": "bg_plomvale",
        "winningAmounts": [2, 5, 10, 20, 50, 3, 8, 15, 25, 40],
        "firstChest": [-1.8, 1.2, 0], "chestSpacing": [0.9, -1.3], "chestsPerRow": 5,
        "cameraPosition": [40.155, 0, -20],
    },
    # The paytable page: its dividers fall at y 1.82, -0.48 and -2.78.
    "paytable": {
        "sprite": "paytable_bg", "position": [0.155, 0, -5], "size": [6, 10.24], "fontSize": 15,
        "texts": {"WildText": [0.75, 3.45], "ScatterText": [-1.25, 0.2], "BonusText": [1.55, 0.2]},
        "icons": [["sym_scatter_eye", [-1.3, 1.15], 0.95], ["sym_bonus_chest", [1.6, 1.15], 0.95]],
        "wild": {"sprites": ["sym_wild_dragon_head", "sym_wild_dragon_body", "sym_wild_dragon_tail"],
                 "position": [-1.85, 2.95], "cell": 0.6},
        # Amount label, symbol shown beside it (its place in the symbol table, -1: none), icon and label positions.
        "rows": [
            {"name": "WildScore", "icon": -1, "iconAt": [0, 0], "at": [0.75, 2.45]},
            {"name": "QScore", "icon": 3, "iconAt": [-1.3, -1.0], "at": [-1.3, -2.05]},
            {"name": "AScore", "icon": 2, "iconAt": [1.6, -1.0], "at": [1.6, -2.05]},
            {"name": "Ic4Score", "icon": 13, "iconAt": [-1.3, -3.3], "at": [-1.3, -4.35]},
            {"name": "Ic1Score", "icon": 6, "iconAt": [1.6, -3.3], "at": [1.6, -4.35]},
        ],
        "iconSize": 0.85,
    },
    "paylines": {"lineBlock": "line_tab", "lineBoxSize": [28, 20], "lineNumberSize": 12,
                 "lineShader": "Sprites/Default", "lineWidth": 0.05},
}



def fmt(v, ind=0):
    """The file's own layout: indent 2, arrays of plain values on one line."""
    pad = "  " * ind
    if isinstance(v, dict):
        if not v:
            return "{}"
        items = [f"{pad}  {json.dumps(k, ensure_ascii=False)}: {fmt(x, ind + 1)}" for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(v, list):
        if all(not isinstance(x, (dict, list)) for x in v):
            return "[" + ", ".join(json.dumps(x, ensure_ascii=False) for x in v) + "]"
        items = [pad + "  " + fmt(x, ind + 1) for x in v]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(v, ensure_ascii=False)


doc = json.loads(path.read_text())  # read right before writing: others edit "machine"
doc["scene"] = scene
path.write_text(fmt(doc) + "\n")
