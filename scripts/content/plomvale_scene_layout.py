#!/usr/bin/env python3
"""Writes the "scene" part of assets/scenes/plomvale.json (object layout of
the slot scene). Only that key is replaced; the rest of the file, including
"machine", is read right before and written back as it was (indent 2)."""
import json
import pathlib
import sys

path = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "assets/scenes/plomvale.json")

# Button order matters: entry 8 is the double-up button, entry 9 collect-bonus.
buttons = [
    ("SpinButton", "Spin", "btn_spin", [1.9, -3.3, 0], [1.1, 1.1]),
    ("DecreaseLinesButton", "DecreaseLines", "btn_lines_minus", [-2.2, -2.45, 0], [0.5, 0.5]),
    ("IncreaseLinesButton", "IncreaseLines", "btn_lines_plus", [-1.45, -2.45, 0], [0.5, 0.5]),
    ("DecreaseBetButton", "DecreaseBet", "btn_bet_minus", [-0.7, -2.45, 0], [0.5, 0.5]),
    ("IncreaseBetButton", "IncreaseBet", "btn_bet_plus", [0.05, -2.45, 0], [0.5, 0.5]),
    ("PayTableButton", "PayTable", "btn_paytable", [-2.2, -3.4, 0], [0.6, 0.6]),
    ("MaxBetButton", "MaxBet", "btn_maxbet", [0.7, -3.3, 0], [0.9, 0.6]),
    ("SettingsButton", "Settings", "btn_menu", [2.45, 4.3, 0], [0.5, 0.5]),
    ("DoubleButton", "Double", "btn_double", [-0.45, -3.4, 0], [0.9, 0.6]),
    ("CollectBonusButton", "CollectBonus", "btn_collect", [0.15, 3.35, 0], [1.2, 0.5]),
    ("LeaderBoardButton", "LeaderBoard", "btn_leaderboard", [-1.35, -3.4, 0], [0.6, 0.6]),
    ("BoostButton", "Boost", "btn_boost", [1.7, 4.3, 0], [0.5, 0.5]),
    ("LobbyButton", "Lobby", "btn_lobby", [-2.2, 4.3, 0], [0.5, 0.5]),
    ("HidePayTableButton", "HidePayTable", "btn_back", [0.15, -4.3, 0], [0.6, 0.6]),
]

scene = {
    "camera": {"name": "SlotCamera", "position": [0.155, 0, -10], "orthographicSize": 5},
    "background": {"name": "Classic Background", "sprite": "bg_plomvale", "freeSpinSprite": "bg_freespins",
                   "position": [0.155, 0, 5], "size": [6, 10.24]},
    "reelFrame": {"sprite": "reel_frame", "position": [0.155, 0.425, 1], "size": [5.4, 3.8]},
    "buttons": [{"name": n, "functionType": f, "sprite": s, "pressedSprite": s + "_down", "position": p,
                 "size": sz} for (n, f, s, p, sz) in buttons],
    "winBetButtonUpLight": "btn_double_lit",
    "collectBonusButtonUpLight": "btn_collect_lit",
    "displays": [
        {"name": "LineCountText", "functionType": "LineCount", "position": [-1.85, -2.05, -1]},
        {"name": "BetAmountText", "functionType": "BetAmount", "position": [-0.35, -2.05, -1]},
        {"name": "TotalBetText", "functionType": "TotalBet", "position": [1.0, -2.05, -1]},
        {"name": "TotalWinText", "functionType": "TotalWin", "position": [2.2, -2.05, -1]},
    ],
    "infoWord": {"position": [0.155, 2.75, -1]},
    "banners": {
        "bigWin": {"sprite": "banner_bigwin", "position": [0.155, 0.425, -3]},
        "fiveOfKind": {"sprite": "banner_fivekind", "position": [0.155, 0.425, -3]},
        "bigFreeSpins": {"sprite": "banner_freespins", "position": [0.155, 0.425, -3]},
        "nextLevel": {"sprite": "banner_levelup", "position": [0.155, 0.425, -3]},
    },
    "indicators": {
        "doubleWin": {"sprite": "indicator_double", "position": [-1.6, 3.35, -1]},
        "tripleWin": {"sprite": "indicator_triple", "position": [1.9, 3.35, -1]},
        "scatterCounter": {"sprite": "icon_scatter_counter", "position": [0.155, 2.75, -1]},
        "bonusTimer": {"position": [-1.6, 2.9, -1]},
        "scatterTimer": {"position": [1.9, 2.9, -1]},
    },
    "panels": {
        "QuitPanel": "panel_quit", "NoInternetPanel": "panel_nointernet", "RateUsPanel": "panel_rateus",
        "OutOfMoneyPanel": "panel_outofmoney", "DoubleWinPanel": "panel_doublewin", "BoostPanel": "panel_boost",
        "MenuPanel": "panel_menu", "InfoPanel": "panel_info", "TriplePayoutPanel": "panel_triplepayout",
        "BonusSpinPanel": "panel_bonusspin",
    },
    "panelPosition": [0.155, 0.3, -4],
    "particles": {"coinShower": "particle_coin", "sendDiamonds": "particle_diamond", "freeSpinFire": "particle_diamond"},
    "music": {"spin": {"clip": "music_spin_loop", "length": 30}, "freeSpins": {"clip": "music_free_spins_loop", "length": 30}},
    "bonusSymbolSound": {"clip": "bonus_symbol_land", "length": 0.6},
    "levelUpSound": {"clip": "level_up", "length": 1.5},
    "tripleX": {"idleSprite": "indicator_triple", "runningSprite": "indicator_triple"},
    "soundToggle": {"onSprite": "btn_sound_on", "offSprite": "btn_sound_off"},
    "chestGame": {
        "closedSprite": "chest_closed", "openSprite": "chest_open",
        "winningAmounts": [2, 5, 10, 20, 50, 3, 8, 15, 25, 40],
        "firstChest": [-1.8, 1.2, 0], "chestSpacing": [0.9, -1.3], "chestsPerRow": 5,
        "cameraPosition": [0.155, 0, -20],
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
