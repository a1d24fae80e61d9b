#!/usr/bin/env python3
"""Checks the interface-text and driver-name tables.

    python3 scripts/check-texts.py [ASSETS_DATA_DIR]

Standard library only. Prints one line per problem, naming file, row and column, and exits 1 if
there is any. Checked:
  - both files are UTF-8 JSON objects holding their one array member;
  - interface texts: one row per TextTag (106, or as many as game/data/TextTag.h declares),
    languageKey 0..N-1 unique and in order; driver names: at least 16 rows, keys 0..N-1;
  - every row has every language column, each a non-empty string, and no unknown column; the
    columns are the values of LanguageType in game/data/ConfigSheets.h, in order;
  - placeholders: MessageOneParameter texts carry exactly {0}, MessageTwoParameter texts {0} and
    {1}, For_0_Star {0}; every language carries the same placeholders as English; no other braces;
  - the glued reward notice Get + number + Coin: spaced languages put a space on both sides of the
    number, Chinese and Japanese none; no other cell starts or ends with whitespace;
  - each language listed in SCRIPTS is written in its own script (Cyrillic, Arabic, Han, kana,
    Hangul), and no language listed in LATIN repeats the English text except brand-like words;
  - the texts the game also shows from code read the same here.
"""
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
# Languages that glue words to numbers without a space ("获得10000金币").
UNSPACED = {"Chinese", "Japanese"}
LATIN = ["French", "Spainish", "Portuguese", "German"]
# Unit symbols are the same in every Latin-script language, and so are a few plain words
# ("No" in Spanish; "Tutorial" in Spanish, Portuguese and German).
SAME_AS_ENGLISH_OK = {"NOS", "km/h", "m", "No", "Tutorial"}

SCRIPTS = {
    "Russian": re.compile(r"[\u0400-\u04FF]"),
    "Arabic": re.compile(r"[\u0600-\u06FF]"),
    "Chinese": re.compile(r"[\u4E00-\u9FFF]"),
    "Japanese": re.compile(r"[\u3040-\u30FF\u4E00-\u9FFF]"),
    "Korean": re.compile(r"[\uAC00-\uD7AF]"),
}

# Keys the game treats specially (TextTag numbers).
COIN, GET, FOR_0_STAR = 3, 82, 94
ONE_PARAMETER = range(69, 78)
TWO_PARAMETER = range(78, 82)

# Texts the game also writes from code; the table must say the same.
SAME_AS_CODE = {
    (1, "Chinese"): "前",
    (2, "Chinese"): "后面",
    (50, "English"): "Pass",
    (51, "English"): "Fail",
    (54, "Chinese"): "请先解锁",
    (69, "Chinese"): "{0} 解锁!",
    (77, "Chinese"): "不足的{0}, 想要购买?",
    (78, "Chinese"): "成功从 {0} 升级到 {1}",
    (84, "Chinese"): "没有足够的金币",
    (85, "English"): "Locked",
    (86, "English"): "Success",
    (87, "English"): "Highest Level",
}

PLACEHOLDER = re.compile(r"\{(\d+)\}")


class Report:
    def __init__(self):
        self.problems = []

    def add(self, where, reason):
        self.problems.append(f"{where}: {reason}")


def load(path, member, report):
    try:
        raw = path.read_bytes()
    except OSError as e:
        report.add(path.name, f"cannot read ({e.strerror})")
        return None
    try:
        data = json.loads(raw.decode("utf-8"))
    except UnicodeDecodeError as e:
        report.add(path.name, f"not UTF-8 at byte {e.start}")
        return None
    except json.JSONDecodeError as e:
        report.add(path.name, f"invalid JSON at line {e.lineno}, column {e.colno}: {e.msg}")
        return None
    if not isinstance(data, dict) or not isinstance(data.get(member), list):
        report.add(path.name, f'expected an object with the array "{member}"')
        return None
    if set(data) != {member}:
        report.add(path.name, f"unexpected members {sorted(set(data) - {member})}")
    return data[member]


def declared_languages():
    """The text columns in order, from the game's header: the entries of the TX_TEXT_LANGUAGES list,
    or else the value names of `enum class LanguageType` numbered 0..N-1; None if neither is found."""
    header = ROOT / "game" / "data" / "ConfigSheets.h"
    if not header.exists():
        return None
    text = header.read_text(encoding="utf-8")
    listed = re.search(r"#define\s+TX_TEXT_LANGUAGES\(X\)((?:[^\n]*\\\n)*[^\n]*)", text)
    if listed:
        return re.findall(r"X\((\w+)\s*,", listed.group(1)) or None
    body = re.search(r"enum\s+class\s+LanguageType\s*\{(.*?)\}", text, re.S)
    if not body:
        return None
    values = {int(number): name for name, number in re.findall(r"(\w+)\s*=\s*(\d+)", body.group(1))}
    if not values or sorted(values) != list(range(len(values))):
        return None
    return [values[n] for n in range(len(values))]


# Filled in by main(): the columns every text table must have.
LANGUAGES = []


def declared_tags():
    """TextTag names by number from the game's header, or None when it is not there."""
    header = ROOT / "game" / "data" / "TextTag.h"
    if not header.exists():
        return None
    body = re.search(r"enum\s+class\s+TextTag\s*\{(.*?)\}", header.read_text(encoding="utf-8"), re.S)
    if not body:
        return None
    return {int(n): name for name, n in re.findall(r"(\w+)\s*=\s*(\d+)", body.group(1))}


def check_rows(path, rows, report, expected_count=None, minimum=None):
    """Shape of every row; returns {key: row} for the rows that passed."""
    good = {}
    if expected_count is not None and len(rows) != expected_count:
        report.add(path.name, f"{len(rows)} rows, expected {expected_count}")
    if minimum is not None and len(rows) < minimum:
        report.add(path.name, f"{len(rows)} rows, expected at least {minimum}")
    seen = set()
    for i, row in enumerate(rows):
        where = f"{path.name}: row {i}"
        if not isinstance(row, dict):
            report.add(where, "not an object")
            continue
        key = row.get("languageKey")
        if not isinstance(key, int) or isinstance(key, bool):
            report.add(f"{where}, column languageKey", "missing or not a whole number")
            continue
        if key in seen:
            report.add(f"{where}, column languageKey", f"duplicate key {key}")
        elif key != i:
            report.add(f"{where}, column languageKey", f"key {key} out of order (expected {i})")
        seen.add(key)
        for extra in sorted(set(row) - {"languageKey", *LANGUAGES}):
            report.add(f"{where}, column {extra}", "unknown column")
        ok = True
        for lang in LANGUAGES:
            text = row.get(lang)
            if not isinstance(text, str):
                report.add(f"{where}, column {lang}", "missing or not a string")
                ok = False
            elif not text.strip():
                report.add(f"{where}, column {lang}", "empty")
                ok = False
        if ok:
            good[key] = row
    return good


def check_language(path, key, row, report, glued):
    where = f"{path.name}: row {key}"
    english = row["English"]
    for lang in LANGUAGES:
        text = row[lang]
        cell = f"{where}, column {lang}"
        if key not in glued and text != text.strip():
            report.add(cell, "starts or ends with whitespace")
        if "  " in text:
            report.add(cell, "double space")
        script = SCRIPTS.get(lang)
        if script and not script.search(text):
            report.add(cell, f"not written in {lang} script: {text!r}")
        if lang in LATIN and text == english and text not in SAME_AS_ENGLISH_OK:
            report.add(cell, f"same as English: {text!r}")


def check_placeholders(path, key, row, report, tags):
    where = f"{path.name}: row {key}"
    if key in ONE_PARAMETER:
        expected = {"0"}
    elif key in TWO_PARAMETER:
        expected = {"0", "1"}
    elif key == FOR_0_STAR:
        expected = {"0"}
    else:
        expected = set()
    if tags is not None:
        name = tags.get(key, "")
        if name.startswith("MessageOneParameter") and expected != {"0"} or \
           name.startswith("MessageTwoParameter") and expected != {"0", "1"}:
            report.add(where, f"tag {name} carries parameters this check does not expect; update it")
    for lang in LANGUAGES:
        text = row[lang]
        found = set(PLACEHOLDER.findall(text))
        if found != expected:
            want = ", ".join("{" + p + "}" for p in sorted(expected)) or "none"
            report.add(f"{where}, column {lang}", f"placeholders {sorted(found)}, expected {want}")
        if "{" in PLACEHOLDER.sub("", text) or "}" in PLACEHOLDER.sub("", text):
            report.add(f"{where}, column {lang}", "stray brace")


def check_glue(path, rows, report):
    """Get + "10000" + Coin must read as one phrase."""
    if GET not in rows or COIN not in rows:
        return
    for lang in LANGUAGES:
        get, coin = rows[GET][lang], rows[COIN][lang]
        sample = f"{get}10000{coin}"
        if lang in UNSPACED:
            if get != get.strip() or coin != coin.strip():
                report.add(f"{path.name}: rows {GET}+{COIN}, column {lang}",
                           f"no spaces expected around the number: {sample!r}")
        else:
            if not get[-1].isspace() or get[-2:-1].isspace():
                report.add(f"{path.name}: row {GET}, column {lang}",
                           f"must end with one space before the number: {sample!r}")
            if not coin[0].isspace() or coin[1:2].isspace():
                report.add(f"{path.name}: row {COIN}, column {lang}",
                           f"must start with one space after the number: {sample!r}")
        if get.strip() == "" or coin.strip() == "":
            report.add(f"{path.name}: rows {GET}+{COIN}, column {lang}", "blank")


def main(argv):
    data_dir = pathlib.Path(argv[0]) if argv else ROOT / "assets" / "data"
    report = Report()
    languages = declared_languages()
    if not languages:
        report.add("game/data/ConfigSheets.h", "no LanguageType values numbered 0..N-1 found")
        for line in report.problems:
            print(line)
        return 1
    LANGUAGES[:] = languages
    tags = declared_tags()
    if tags is not None and sorted(tags) != list(range(len(tags))):
        report.add("game/data/TextTag.h", "TextTag values are not numbered 0..N-1")
    tag_count = len(tags) if tags else 106

    interface = data_dir / "LanguageSheetSerializableSet.json"
    rows = load(interface, "Languages", report)
    if rows is not None:
        good = check_rows(interface, rows, report, expected_count=tag_count)
        glued = {GET, COIN}
        for key, row in good.items():
            check_language(interface, key, row, report, glued)
            check_placeholders(interface, key, row, report, tags)
        check_glue(interface, good, report)
        for (key, lang), text in SAME_AS_CODE.items():
            if key in good and good[key][lang] != text:
                report.add(f"{interface.name}: row {key}, column {lang}",
                           f"{good[key][lang]!r} differs from the game's own text {text!r}")

    drivers = data_dir / "AiCarNameSheetSerializableSet.json"
    rows = load(drivers, "AiCarNames", report)
    if rows is not None:
        good = check_rows(drivers, rows, report, minimum=16)
        for key, row in good.items():
            check_language(drivers, key, row, report, glued=set())
            for lang in LANGUAGES:
                if "{" in row[lang] or "}" in row[lang]:
                    report.add(f"{drivers.name}: row {key}, column {lang}", "braces in a name")
        for lang in LANGUAGES:
            names = [row[lang] for row in good.values()]
            for name in sorted({n for n in names if names.count(n) > 1}):
                report.add(f"{drivers.name}: column {lang}", f"name {name!r} used twice")

    for line in report.problems:
        print(line)
    if report.problems:
        print(f"{len(report.problems)} problem(s)", file=sys.stderr)
        return 1
    print("texts OK")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
