#!/usr/bin/env python3
"""Checks the game tables under assets/data/ before the game ever loads them.

    python3 scripts/check-tables.py [--assets DIR]

Every problem names the file, the row and the column. Errors are things the game would trip over
(a missing column, a wrong type, an id or count past its bound, an id that points nowhere, a map
on a track that is not in assets/tracks/, maps out of episode order); warnings are balance or
content smells worth a look. Exit status: 0 clean or warnings only, 1 errors.

Standard library only.
"""

import argparse
import importlib.util
import json
import os
import re
import sys


def declared_languages():
    """The text columns in order: the entries of TX_TEXT_LANGUAGES in game/data/ConfigSheets.h."""
    header = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "game", "data",
                          "ConfigSheets.h")
    with open(header, encoding="utf-8") as f:
        listed = re.search(r"#define\s+TX_TEXT_LANGUAGES\(X\)((?:[^\n]*\\\n)*[^\n]*)", f.read())
    names = re.findall(r"X\((\w+)\s*,", listed.group(1)) if listed else []
    if not names:
        sys.exit(f"check-tables: no TX_TEXT_LANGUAGES list in {header}")
    return names


LANGS = declared_languages()
CLASSES = ["C", "B", "A", "S", "SS", "SSS"]
MODES = {0: "Classics", 1: "LimitTime", 2: "WeedOut", 3: "Exam"}


def measured_laps():
    """(scene, layout) -> (car, lap at step 0, lap fully upgraded): the car the laps were measured
    with and its laps, the VENUES of scripts/make-tables.py, the one place they are written down."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make-tables.py")
    spec = importlib.util.spec_from_file_location("make_tables", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return {k: (v[1], v[2], v[3]) for k, v in module.VENUES.items()}


# Race scenes: the time-limit and elimination checks use their laps; which scenes and layouts exist
# at all comes from the track assets (assets/tracks/trackN.json), as in the game.
LAPS = measured_laps()
STEP0_ONE_STAR = 30.0   # a time-limit race earns one star up to this far over the limit
# Scenes built with traffic lanes and police spawn points.
TRAFFIC_SCENES = {5, 6}
KNOCKOUT_EVERY = 15.0   # seconds between two eliminations
MAX_OPPONENTS = 7       # grid slots 0-6; slot 7 is the player's
PAUSE_NITRO_GOODS = (15, 16, 17)
GAME_TEXT_IDS = (5000, 5001)  # the pause screen's camera view names (PauseView::kCameraViewTextIds)

# The bounds the game refuses to load past (game/data/TableBounds.h; docs/content.md lists them).
MAX_CARS = 100          # car ids 0..99
MAX_STEPS = 30          # rows (upgrade steps) per car
MAX_EPISODES = 50       # episode ids 0..49
MAX_MAPS = 500          # map rows
MAX_OPPONENT_ROWS = 250  # opponent rows
MAX_GOODS = 200         # goods rows and goods ids 0..199
MAX_SCENE_ID = 99       # race scene numbers 1..99
MAX_LAYOUTS = 10        # levelindex 0..9
MAX_LAPS = 10           # the game's bound; the career keeps to 1..3 (checked below)
MAX_TRAFFIC = 20        # busNum and copNum, each
MAX_EXAM_LINES = 3      # exam_des entries on any row

INT, FLOAT, STR, BOOL, INTS, FLOATS = "an int", "a float", "a string", "a bool", "an int array", \
    "a float array"

LAYOUTS = {
    "PlayerConfigSheetSerializableSet": ("PlayerConfigs", [
        ("defaultcoins", INT), ("defaultdiamond", INT), ("defaultnos", INT),
        ("defaultcoinsByAds", INT), ("defaultnosByAds", INT)]),
    "CarInfoConfigSheetSerializableSet": ("CarInfoConfigs", [
        ("objid", INT), ("carid", INT), ("level", INT), ("carname", STR), ("carname2", STR),
        ("rate", STR), ("price", INTS), ("carMaxSpeed", INTS), ("carAcc", INTS),
        ("carBrake", INTS), ("carNos", FLOATS)]),
    "GoodsInfoConfigSheetSerializableSet": ("GoodsInfoConfigs", [
        ("id", INT), ("good_type", INT), ("page", INT), ("itemName", STR), ("money", STR),
        ("discount", STR), ("cost", STR), ("picid", INT), ("price", INT), ("coinsnum", INT),
        ("diamondnum", INT), ("carids", INTS), ("nosnum", INT), ("removeads", BOOL),
        ("rebuy", BOOL), ("des", INT), ("temp", STR)]),
    "MapInfoConfigSheetSerializableSet": ("MapInfoConfigs", [
        ("episodeid", INT), ("episode_name", INT), ("isexam", BOOL), ("exam_cost", INTS),
        ("level_name", INT), ("scene_name", STR), ("exam_des", INTS), ("desc", INT),
        ("mode", INT), ("passtimer", FLOAT), ("sceneid", INT), ("levelindex", INT),
        ("busNum", INT), ("copNum", INT), ("limitCar", STR), ("lap", INT), ("first_price", INT),
        ("price", INTS), ("record", INT), ("advice_car", INT), ("level_unlock_price", INTS),
        ("aiInfoId", INTS)]),
    "AiCarInfoConfigSheetSerializableSet": ("AiCarInfoConfigs", [
        ("id", INT), ("carname", STR), ("rate", STR), ("maxspeed", FLOAT), ("acc", FLOAT)]),
    "DynamicLanguageSheetSerializableSet": ("DynamicLanguages",
                                            [("languageKey", INT)] + [(l, STR) for l in LANGS]),
    "AiCarNameSheetSerializableSet": ("AiCarNames", [("languageKey", INT)] + [(l, STR) for l in LANGS]),
}
# Rows a table may hold at most.
MAX_ROWS = {
    "CarInfoConfigSheetSerializableSet": MAX_CARS * MAX_STEPS,
    "GoodsInfoConfigSheetSerializableSet": MAX_GOODS,
    "MapInfoConfigSheetSerializableSet": MAX_MAPS,
    "AiCarInfoConfigSheetSerializableSet": MAX_OPPONENT_ROWS,
}


class Report:
    def __init__(self):
        self.errors = []
        self.warnings = []

    def error(self, where, msg):
        self.errors.append(f"{where}: {msg}")

    def warn(self, where, msg):
        self.warnings.append(f"{where}: {msg}")


def where(table, row=None, col=None):
    s = table + ".json"
    if row is not None:
        s += f": row {row}"
    if col is not None:
        s += f', column "{col}"'
    return s


def type_of(v):
    if isinstance(v, bool):
        return BOOL
    if isinstance(v, int):
        return INT
    if isinstance(v, float):
        return FLOAT
    if isinstance(v, str):
        return STR
    if isinstance(v, list):
        return "an array"
    if v is None:
        return "null"
    return "an object"


def check_type(v, want):
    if want == INT:
        return isinstance(v, int) and not isinstance(v, bool)
    if want == FLOAT:
        return isinstance(v, (int, float)) and not isinstance(v, bool)
    if want == STR:
        return isinstance(v, str)
    if want == BOOL:
        return isinstance(v, bool)
    if want == INTS:
        return isinstance(v, list) and all(check_type(x, INT) for x in v)
    if want == FLOATS:
        return isinstance(v, list) and all(check_type(x, FLOAT) for x in v)
    return False


def load(assets, name, rep):
    """Reads one table and checks its shape; returns its rows (only the well-formed ones)."""
    field, cols = LAYOUTS[name]
    path = os.path.join(assets, "data", name + ".json")
    try:
        with open(path, "rb") as f:
            raw = f.read()
        doc = json.loads(raw.decode("utf-8"))
    except FileNotFoundError:
        rep.error(where(name), f"missing ({path})")
        return None
    except UnicodeDecodeError as e:
        rep.error(where(name), f"not UTF-8 at byte {e.start}")
        return None
    except json.JSONDecodeError as e:
        rep.error(where(name), f"not valid JSON at line {e.lineno}, column {e.colno}: {e.msg}")
        return None
    if not isinstance(doc, dict) or list(doc.keys()) != [field]:
        rep.error(where(name), f'expected one object with the single member "{field}"')
        return None
    rows = doc[field]
    if not isinstance(rows, list):
        rep.error(where(name), f'"{field}" must be an array of rows')
        return None
    if name in MAX_ROWS and len(rows) > MAX_ROWS[name]:
        rep.error(where(name, MAX_ROWS[name]), f"the table holds at most {MAX_ROWS[name]} rows, "
                  f"found {len(rows)}")
        return None
    good = []
    names = [c for c, _ in cols]
    for i, r in enumerate(rows):
        if not isinstance(r, dict):
            rep.error(where(name, i), f"expected an object, found {type_of(r)}")
            continue
        ok = True
        for c, t in cols:
            if c not in r:
                rep.error(where(name, i, c), "missing")
                ok = False
            elif not check_type(r[c], t):
                rep.error(where(name, i, c), f"expected {t}, found {type_of(r[c])}")
                ok = False
        for c in r:
            if c not in names:
                rep.error(where(name, i, c), "not a column of this table")
        present = [c for c in r if c in names]
        if ok and present != names:
            rep.error(where(name, i), "columns out of order (expected " + ", ".join(names) + ")")
        if ok:
            good.append((i, r))
    if len(good) != len(rows):
        return None  # later checks rely on every row being well-formed
    return [r for _, r in good]


def rising(values):
    return all(b > a for a, b in zip(values, values[1:]))


def check_player(rows, rep):
    t = "PlayerConfigSheetSerializableSet"
    if not rows:
        rep.error(where(t), "no rows (the first row holds the start values)")
        return
    for c, v in rows[0].items():
        if v < 0:
            rep.error(where(t, 0, c), f"negative start value {v}")
    if len(rows) > 1:
        rep.warn(where(t), f"{len(rows)} rows; only the first is used")


def check_cars(rows, rep):
    """Returns {carid: (name, class)}."""
    t = "CarInfoConfigSheetSerializableSet"
    cars = {}
    if not rows:
        rep.error(where(t), "no rows")
        return cars
    groups = []
    for i, r in enumerate(rows):
        if r["objid"] != i:
            rep.warn(where(t, i, "objid"), f"{r['objid']}, expected the row position {i}")
        if groups and groups[-1][0] == r["carid"]:
            groups[-1][1].append((i, r))
        else:
            if any(g[0] == r["carid"] for g in groups):
                rep.error(where(t, i, "carid"), f"car {r['carid']} rows are not together")
            groups.append((r["carid"], [(i, r)]))
    ids = [g[0] for g in groups]
    if ids != list(range(len(ids))):
        rep.error(where(t, None, "carid"), "car ids must run 0, 1, 2, ... in ascending order; "
                  f"found {ids}")
    for carid, steps in groups:
        if not 0 <= carid < MAX_CARS:
            rep.error(where(t, steps[0][0], "carid"), f"{carid} is out of range (0 to {MAX_CARS - 1})")
        if len(steps) > MAX_STEPS:
            rep.error(where(t, steps[MAX_STEPS][0], "carid"), f"car {carid} has more than {MAX_STEPS} "
                      "upgrade steps")
    seen_names = {}
    for carid, steps in groups:
        i0, first = steps[0]
        name, rate = first["carname"], first["rate"]
        if rate not in CLASSES:
            rep.error(where(t, i0, "rate"), f'"{rate}" is not a car class ({", ".join(CLASSES)})')
        if not name:
            rep.error(where(t, i0, "carname"), "empty")
        elif name.startswith("AI_"):
            rep.error(where(t, i0, "carname"), f'"{name}": the AI_ prefix is for opponent cars')
        if name in seen_names:
            rep.error(where(t, i0, "carname"), f'"{name}" already names car {seen_names[name]}')
        seen_names[name] = carid
        cars[carid] = (name, rate)
        if not 6 <= len(steps) <= 10:
            rep.warn(where(t, i0), f"car {carid} has {len(steps)} upgrade steps (6 to 10 usual)")
        price = first["price"]
        if len(price) < 2:
            rep.error(where(t, i0, "price"), "expected [currency, amount]")
        elif price[0] not in (0, 1) or price[1] < 0:
            rep.error(where(t, i0, "price"), f"{price}: currency 0 or 1, amount not negative")
        for k, (i, r) in enumerate(steps):
            if r["level"] != k:
                rep.error(where(t, i, "level"), f"{r['level']}, expected step {k}")
            for c in ("carname", "carname2", "rate", "price"):
                if r[c] != first[c]:
                    rep.warn(where(t, i, c), f"differs from the car's first row (only that is read)")
        for col in ("carMaxSpeed", "carAcc", "carBrake", "carNos"):
            prices = {0: [], 1: []}
            values = []
            last_cur = 0
            for k, (i, r) in enumerate(steps):
                v = r[col]
                if len(v) < 3:
                    rep.error(where(t, i, col), "expected [currency, price, value]")
                    break
                cur = 0 if v[0] == 0 else 1
                if v[0] not in (0, 1):
                    rep.error(where(t, i, col), f"currency {v[0]} (0 coins, 1 diamonds)")
                if k > 0:
                    if v[1] <= 0:
                        rep.error(where(t, i, col), f"step {k} costs {v[1]}")
                    if cur < last_cur:
                        rep.error(where(t, i, col), "a coin step after a diamond step")
                    prices[cur].append(v[1])
                    last_cur = cur
                values.append(v[2])
            else:
                for cur, p in prices.items():
                    if not rising(p):
                        rep.error(where(t, steps[0][0], col),
                                  f"car {carid}: {'diamond' if cur else 'coin'} prices do not rise: {p}")
                if not rising(values):
                    rep.error(where(t, steps[0][0], col),
                              f"car {carid}: values do not climb step by step: {values}")
    return cars


def check_opponents(rows, rep):
    t = "AiCarInfoConfigSheetSerializableSet"
    for i, r in enumerate(rows):
        if r["id"] != i:
            rep.warn(where(t, i, "id"), f"{r['id']}; the opponent id is the row position {i}")
        if not r["carname"]:
            rep.error(where(t, i, "carname"), "empty (names the opponent template)")
        if r["rate"] not in CLASSES:
            rep.error(where(t, i, "rate"), f'"{r["rate"]}" is not a car class')
        if r["maxspeed"] <= 0 or r["acc"] <= 0:
            rep.error(where(t, i), "maxspeed and acc must be positive")
    return len(rows)


def check_maps(rows, n_opponents, n_names, cars, tracks, text_ids, rep):
    t = "MapInfoConfigSheetSerializableSet"
    refs = set()
    if not rows:
        rep.error(where(t), "no rows")
        return refs
    episodes = []
    for i, r in enumerate(rows):
        ep = r["episodeid"]
        if not 0 <= ep < MAX_EPISODES:
            rep.error(where(t, i, "episodeid"), f"{ep} is out of range (0 to {MAX_EPISODES - 1})")
        if episodes and episodes[-1][0] == ep:
            episodes[-1][1].append(i)
        else:
            if episodes and ep < episodes[-1][0]:
                rep.error(where(t, i, "episodeid"), f"episode {ep} after {episodes[-1][0]}: "
                          "maps must be grouped by ascending episode")
            elif any(e == ep for e, _ in episodes):
                rep.error(where(t, i, "episodeid"), f"episode {ep} rows are not together")
            episodes.append((ep, [i]))
    ids = [e for e, _ in episodes]
    if ids != list(range(len(ids))):
        rep.error(where(t, None, "episodeid"), f"episodes must run 0, 1, 2, ...; found {ids}")

    def ref(i, col, key):
        refs.add(key)
        if key not in text_ids:
            rep.error(where(t, i, col), f"text id {key} has no row in the data texts")

    award_by_ep = {}
    for ep, members in episodes:
        if len(members) < 2:
            rep.error(where(t, members[0]), f"episode {ep} needs regular maps and an exam")
        for pos, i in enumerate(members):
            r = rows[i]
            last = pos == len(members) - 1
            if r["isexam"] != last:
                rep.error(where(t, i, "isexam"), "the exam must be the episode's last map, and "
                          "only that one" if last else "only the episode's last map is its exam")
            if r["episode_name"] != 100 + ep:
                rep.error(where(t, i, "episode_name"), f"{r['episode_name']}, expected {100 + ep}")
            ref(i, "episode_name", r["episode_name"])
            if r["level_name"] != 1000 + i:
                rep.error(where(t, i, "level_name"), f"{r['level_name']}, expected {1000 + i}")
            ref(i, "level_name", r["level_name"])
            if r["desc"] != 2000 + i:
                rep.error(where(t, i, "desc"), f"{r['desc']}, expected {2000 + i}")
            ref(i, "desc", r["desc"])
            if r["mode"] not in MODES:
                rep.error(where(t, i, "mode"), f"{r['mode']} is not a race mode (0 to 3)")
            elif (r["mode"] == 3) != r["isexam"]:
                rep.error(where(t, i, "mode"), "exam rows use mode 3 and only they do")
            if r["isexam"]:
                cost = r["exam_cost"]
                if len(cost) < 2 or cost[1] <= 0:
                    rep.error(where(t, i, "exam_cost"), "expected [currency, amount > 0]")
                elif cost[0] != 0:
                    rep.warn(where(t, i, "exam_cost"), "the level map charges exam fees in "
                             "coins whatever the currency flag says; keep exams coin-priced")
                des = r["exam_des"]
                if not 1 <= len(des) <= 3:
                    rep.error(where(t, i, "exam_des"), f"{len(des)} lines (1 to 3)")
                for k, key in enumerate(des):
                    if key != 3000 + 10 * ep + k:
                        rep.error(where(t, i, "exam_des"), f"{key}, expected {3000 + 10 * ep + k}")
                    ref(i, "exam_des", key)
                if r["record"] != 0:
                    rep.warn(where(t, i, "record"), "exams never store a best time, so the record "
                             "award is never paid")
            else:
                if r["exam_cost"] or r["exam_des"]:
                    rep.warn(where(t, i), "exam_cost and exam_des are only read on exam rows")
            scene, layout = r["sceneid"], r["levelindex"]
            lap_car = lap_time = lap_top = None
            if not 1 <= scene <= MAX_SCENE_ID:
                rep.error(where(t, i, "sceneid"), f"{scene} is out of range (1 to {MAX_SCENE_ID})")
            elif not 0 <= layout < MAX_LAYOUTS:
                rep.error(where(t, i, "levelindex"), f"{layout} is out of range (0 to {MAX_LAYOUTS - 1})")
            elif scene not in tracks:
                rep.error(where(t, i, "sceneid"), f"race scene {scene} is not there (its track asset is "
                          f"tracks/track{scene})")
            elif layout >= tracks[scene]:
                rep.error(where(t, i, "levelindex"), f"race scene {scene} has {tracks[scene]} "
                          f"layout(s) (0 to {tracks[scene] - 1})")
            elif (scene, layout) not in LAPS:
                rep.error(where(t, i, "levelindex"), f"scene {scene} layout {layout} has no measured "
                          "laps (VENUES in scripts/make-tables.py)")
            else:
                lap_car, lap_time, lap_top = LAPS[(scene, layout)]
            if not r["scene_name"]:
                rep.error(where(t, i, "scene_name"), "empty")
            if not 1 <= r["lap"] <= 3:
                rep.error(where(t, i, "lap"), f"{r['lap']} laps (1 to 3; the game allows up to "
                          f"{MAX_LAPS})")
            if len(r["exam_des"]) > MAX_EXAM_LINES:
                rep.error(where(t, i, "exam_des"), f"{len(r['exam_des'])} lines, at most "
                          f"{MAX_EXAM_LINES}")
            opp = r["aiInfoId"]
            if not 1 <= len(opp) <= MAX_OPPONENTS:
                rep.error(where(t, i, "aiInfoId"), f"{len(opp)} opponents (1 to {MAX_OPPONENTS})")
            elif len(opp) > n_names:
                rep.error(where(t, i, "aiInfoId"), f"{len(opp)} opponents, but the driver-name "
                          f"table has {n_names} names")
            elif not 3 <= len(opp):
                rep.warn(where(t, i, "aiInfoId"), f"only {len(opp)} opponents")
            for a in opp:
                if not 0 <= a < n_opponents:
                    rep.error(where(t, i, "aiInfoId"), f"opponent {a} is not a row of the "
                              f"opponent table ({n_opponents} rows)")
            if r["advice_car"] not in cars:
                rep.error(where(t, i, "advice_car"), f"no car {r['advice_car']}")
            for c in ("busNum", "copNum"):
                if not 0 <= r[c] <= MAX_TRAFFIC:
                    rep.error(where(t, i, c), f"{r[c]} is out of range (0 to {MAX_TRAFFIC})")
            if (r["busNum"] or r["copNum"]) and scene not in TRAFFIC_SCENES:
                rep.warn(where(t, i, "busNum"), f"traffic on scene {scene}, which has no lanes")
            price = r["price"]
            if len(price) < 3:
                rep.error(where(t, i, "price"), "expected the coins for 1, 2 and 3 stars")
            elif any(p < 0 for p in price) or not price[0] <= price[1] <= price[2]:
                rep.error(where(t, i, "price"), f"{price}: star awards must not fall")
            if r["first_price"] < 0 or r["record"] < 0:
                rep.error(where(t, i), "negative award")
            ulp = r["level_unlock_price"]
            if len(ulp) < 2:
                rep.error(where(t, i, "level_unlock_price"), "expected [currency, amount]")
            mode = r["mode"]
            if mode == 1:
                if r["passtimer"] <= 0:
                    rep.error(where(t, i, "passtimer"), "a time-limit race needs a time")
                elif lap_time and r["lap"] * lap_time > r["passtimer"] + STEP0_ONE_STAR:
                    rep.warn(where(t, i, "passtimer"), f"{r['passtimer']} s: the advised car as "
                             f"bought ({r['lap']} laps of {lap_time} s) earns no star")
                elif lap_time and r["lap"] * lap_top > r["passtimer"]:
                    rep.warn(where(t, i, "passtimer"), f"{r['passtimer']} s: the advised car fully "
                             f"upgraded ({r['lap']} laps of {lap_top} s) earns no three stars")
            elif r["passtimer"] != 0:
                rep.warn(where(t, i, "passtimer"), "only time-limit races read it")
            if mode == 2 and lap_time and 1 <= len(opp):
                # A leader must reach the flag before the eliminations run out of opponents and
                # knock out the player as the last car standing.
                race = r["lap"] * lap_time
                limit = KNOCKOUT_EVERY * (len(opp) + 1)
                if race > limit - 15:
                    rep.warn(where(t, i, "lap"), f"elimination race of about {race:.0f} s (laps of the "
                             f"{lap_car}) with {len(opp)} opponents: the last knockout falls at "
                             f"{limit:.0f} s")
            if not r["isexam"]:
                award_by_ep.setdefault(ep, []).append(price[2] if len(price) >= 3 else 0)
    prev = None
    for ep in sorted(award_by_ep):
        avg = sum(award_by_ep[ep]) / len(award_by_ep[ep])
        if prev is not None and avg < prev:
            rep.warn(where(t), f"episode {ep} pays less for three stars than episode {ep - 1}")
        prev = avg
    return refs


def check_goods(rows, cars, text_ids, rep):
    t = "GoodsInfoConfigSheetSerializableSet"
    refs = set()
    seen_ids, products = {}, {}
    pages = {0: 0, 1: 0, 2: 0, 3: 0}
    for i, r in enumerate(rows):
        if not 0 <= r["id"] < MAX_GOODS:
            rep.error(where(t, i, "id"), f"{r['id']} is out of range (0 to {MAX_GOODS - 1})")
        if r["id"] in seen_ids:
            rep.error(where(t, i, "id"), f"{r['id']} also on row {seen_ids[r['id']]} (the id keys "
                      "the bought flag)")
        seen_ids[r["id"]] = i
        if r["id"] != i:
            rep.warn(where(t, i, "id"), f"{r['id']}; the shop and the pause screen address goods "
                     f"by row position {i}")
        if r["page"] not in pages:
            rep.error(where(t, i, "page"), f"{r['page']} (0 coins, 1 diamonds, 2 nitro, 3 gifts)")
        else:
            pages[r["page"]] += 1
        gt = r["good_type"]
        if gt == 1:
            if r["price"] <= 0:
                rep.error(where(t, i, "price"), "a diamond item needs a price")
            if r["money"] != str(r["price"]):
                rep.warn(where(t, i, "money"), f'shows "{r["money"]}" but costs {r["price"]} '
                         "diamonds")
        elif gt == 2:
            if not r["itemName"]:
                rep.error(where(t, i, "itemName"), "a real-money item needs its product id")
            elif r["itemName"] in products:
                rep.error(where(t, i, "itemName"), f'product "{r["itemName"]}" also on row '
                          f"{products[r['itemName']]}")
            products[r["itemName"]] = i
            if not r["money"].startswith("$"):
                rep.error(where(t, i, "money"), 'a real-money price text starts with "$"')
        else:
            rep.error(where(t, i, "good_type"), f"{gt} (1 diamonds, 2 real money)")
        for c in ("price", "coinsnum", "diamondnum", "nosnum", "picid"):
            if r[c] < 0:
                rep.error(where(t, i, c), "negative")
        ids = r["carids"]
        if ids and ids[0] == -1:
            if len(ids) > 1:
                rep.warn(where(t, i, "carids"), "-1 already means every car")
        else:
            for c in ids:
                if c not in cars:
                    rep.error(where(t, i, "carids"), f"no car {c}")
        if not (r["coinsnum"] or r["diamondnum"] or r["nosnum"] or ids or r["removeads"]):
            rep.error(where(t, i), "grants nothing")
        if r["removeads"] != (r["itemName"] == "remove.ads"):
            rep.error(where(t, i, "removeads"), 'only the item "remove.ads" removes ads')
        if r["itemName"] == "remove.ads" and r["rebuy"]:
            rep.error(where(t, i, "rebuy"), "ads are removed once; the item must not stay on sale")
        if r["cost"] and not r["discount"]:
            rep.warn(where(t, i, "cost"), "an old price without a discount badge")
        refs.add(r["des"])
        if r["des"] != 4000 + i:
            rep.error(where(t, i, "des"), f"{r['des']}, expected {4000 + i}")
        if r["des"] not in text_ids:
            rep.error(where(t, i, "des"), f"text id {r['des']} has no row in the data texts")
    names = [r["itemName"] for r in rows]
    for special in ("remove.ads", "super.gift"):
        if names.count(special) != 1:
            rep.error(where(t, None, "itemName"), f'expected exactly one "{special}", found '
                      f"{names.count(special)}")
    for page, n in pages.items():
        if n == 0:
            rep.warn(where(t, None, "page"), f"page {page} is empty")
    for gid in PAUSE_NITRO_GOODS:
        if gid >= len(rows):
            rep.error(where(t, gid), "missing: the pause screen sells goods 15, 16 and 17")
            continue
        r = rows[gid]
        if r["page"] != 2 or r["nosnum"] <= 0:
            rep.error(where(t, gid), "the pause screen sells this row as a nitro pack")
        if r["good_type"] != 2:
            rep.error(where(t, gid, "good_type"), "the race scene has no shop to take diamonds, "
                      "so a pause-screen pack must be a real-money product")
    return refs


def check_texts(rows, rep, t="DynamicLanguageSheetSerializableSet"):
    ids = {}
    for i, r in enumerate(rows):
        key = r["languageKey"]
        if key in ids:
            rep.error(where(t, i, "languageKey"), f"{key} also on row {ids[key]}")
        ids[key] = i
        for lang in LANGS:
            if not r[lang].strip():
                rep.error(where(t, i, lang), "empty text")
    return ids


def load_tracks(assets, rep):
    """The race scenes that exist: {scene: number of layouts}, from tracks/trackN.json."""
    folder = os.path.join(assets, "tracks")
    scenes = {}
    try:
        names = sorted(os.listdir(folder))
    except FileNotFoundError:
        rep.error("tracks/", f"missing ({folder})")
        return scenes
    for name in names:
        stem = name[len("track"):-len(".json")] if name.startswith("track") and \
            name.endswith(".json") else ""
        if not stem.isdigit() or stem.startswith("0"):
            continue
        path = os.path.join(folder, name)
        try:
            with open(path, "rb") as f:
                doc = json.loads(f.read().decode("utf-8"))
        except UnicodeDecodeError as e:
            rep.error(f"tracks/{name}", f"not UTF-8 at byte {e.start}")
            continue
        except json.JSONDecodeError as e:
            rep.error(f"tracks/{name}", f"invalid JSON at line {e.lineno}, column {e.colno}: {e.msg}")
            continue
        layouts = doc.get("layouts") if isinstance(doc, dict) else None
        if not isinstance(layouts, list) or not layouts:
            rep.error(f"tracks/{name}", '"layouts": expected a list of at least one layout')
            continue
        scenes[int(stem)] = len(layouts)
    return scenes


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--assets", default=os.path.join(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))), "assets"), help="the assets folder (default: the repo's)")
    args = ap.parse_args()
    rep = Report()
    tables = {name: load(args.assets, name, rep) for name in LAYOUTS}
    if all(v is not None for v in tables.values()):
        text_ids = check_texts(tables["DynamicLanguageSheetSerializableSet"], rep)
        n_names = len(check_texts(tables["AiCarNameSheetSerializableSet"], rep,
                                  "AiCarNameSheetSerializableSet"))
        check_player(tables["PlayerConfigSheetSerializableSet"], rep)
        cars = check_cars(tables["CarInfoConfigSheetSerializableSet"], rep)
        n_opp = check_opponents(tables["AiCarInfoConfigSheetSerializableSet"], rep)
        tracks = load_tracks(args.assets, rep)
        refs = check_maps(tables["MapInfoConfigSheetSerializableSet"], n_opp, n_names, cars, tracks,
                          text_ids, rep)
        refs |= check_goods(tables["GoodsInfoConfigSheetSerializableSet"], cars, text_ids, rep)
        # Texts the game reads by a fixed id rather than through a table: the camera views of the pause screen.
        for key in GAME_TEXT_IDS:
            if key not in text_ids:
                rep.error(where("DynamicLanguageSheetSerializableSet", len(text_ids), "languageKey"),
                          f"text id {key}, which the game reads, is missing")
        refs |= set(GAME_TEXT_IDS)
        for key, i in sorted(text_ids.items()):
            if key not in refs:
                rep.warn(where("DynamicLanguageSheetSerializableSet", i, "languageKey"),
                         f"text id {key} is not used by any table")
    for e in rep.errors:
        print("error: " + e)
    for w in rep.warnings:
        print("warning: " + w)
    if rep.errors:
        print(f"{len(rep.errors)} error(s), {len(rep.warnings)} warning(s)")
        return 1
    print(f"tables OK ({len(rep.warnings)} warning(s))")
    return 0


if __name__ == "__main__":
    sys.exit(main())
