#!/usr/bin/env python3
"""Check the structure files wingldgr.ads and wgprogram.ads.

Reads each file with the statement rules the programs use (keyword = text up
to and including the first blank, characters below code 33 trimmed; argument
= the rest of the line, untrimmed) and checks that every block is well formed,
that field definitions carry the type words and lengths the table store
reports, and that every index key names fields of its own table.

Usage:
    check_structure.py                  check both files beside this folder
    check_structure.py FILE [FILE ...]  check the given files
    check_structure.py --self-test      run the checker against broken samples
"""

import os
import re
import sys

# Type word -> (fixed length or None for "length given", fixed decimals or None for "any").
TYPES = {
    "CHARACTER": (None, 0),
    "MEMO": (9, 0),
    "LOGICAL": (1, 0),
    "SHORTINT": (2, 0),
    "INTEGER": (4, 0),
    "AUTOINC": (4, 0),
    "DOUBLE": (8, None),
    "CURDOUBLE": (8, 2),
    "DATE": (4, 0),
    "TIME": (4, 0),
    "TIMESTAMP": (8, 0),
    "BINARY": (9, 0),
}

KEY_FUNCTIONS = {"UPPER", "LOWER", "VAL", "TRIM", "RTRIM", "LTRIM", "ALLTRIM"}
OPTION_ORDER = ["COMPOUND", "CUSTOM", "DESCENDING", "UNIQUE"]
FILTER_WORDS = {"AND", "OR", "NOT", "TRUE", "FALSE", "NULL"}

# The alias each file must declare, the tables it must describe, and the
# tables allowed to have no index tag at all.
EXPECTED = {
    "WINGLDGR": (
        [
            "ACFTINSP", "ACFTLOG", "ACTION", "AIRCRAFT", "AIRPORTS", "CATEGORY", "CHKRIDES", "CLASS",
            "CURSYNC", "CUSTOMERS", "DELAY", "FLIGHT", "FLTLEG", "FLTSQK", "GAMA", "OPTIONS",
            "PASSENGER", "PAYTYPE", "PDLOG", "PILOTLOG", "PILOTS", "RATINGS", "RBFOLDER", "RBITEM",
            "REGS", "REV", "ROUTES", "SHIFTLOG", "SQUAWK", "SYSTEM", "TIMEZONE", "TYPES",
        ],
        {"CURSYNC"},
    ),
    "WGPROGRAM": (["FIELD", "JOIN", "REPORTS", "TABLE"], set()),
}

STAMP_FIELDS = {
    "modified": ("TIMESTAMP", 8, 0),
    "modifiedby": ("CHARACTER", 25, 0),
}


def statement(line):
    """Split one line into (keyword, argument) as the structure-file reader does."""
    blank = line.find(" ")
    if blank < 0:
        keyword, argument = line, ""
    else:
        keyword, argument = line[: blank + 1], line[blank + 1:]
    return keyword.strip("".join(chr(c) for c in range(33))), argument


def comma_item(text, n):
    items = text.split(",")
    return items[n - 1] if n <= len(items) else ""


def check_key_segment(segment, fields, where, errors):
    """A key segment is FIELD or FUNC(FIELD) with one of the known functions."""
    if "+" in segment:
        errors.append(f"{where}: key segment {segment!r} concatenates; use ';' segments")
        return
    m = re.fullmatch(r"\s*(?:([A-Za-z_]+)\(\s*([A-Za-z_][A-Za-z0-9_]*)\s*\)|([A-Za-z_][A-Za-z0-9_]*))\s*", segment)
    if not m:
        errors.append(f"{where}: key segment {segment!r} is not FIELD or FUNCTION(FIELD)")
        return
    function, inner, plain = m.groups()
    name = inner or plain
    if function and function.upper() not in KEY_FUNCTIONS:
        errors.append(f"{where}: key function {function!r} is not available")
    if name.upper() not in fields:
        errors.append(f"{where}: key names unknown field {name!r}")
    elif name != name.upper():
        errors.append(f"{where}: key field {name!r} should be written in upper case")


def check_condition(condition, fields, where, errors):
    text = re.sub(r"'[^']*'|\"[^\"]*\"", " ", condition)
    for word in re.findall(r"[A-Za-z_][A-Za-z0-9_]*", text):
        if word.upper() not in FILTER_WORDS and word.upper() not in fields:
            errors.append(f"{where}: condition names unknown field {word!r}")


def check_index(argument, fields, table, errors):
    where = f"{table} INDEX {argument}"
    tag, expression, condition = (comma_item(argument, i) for i in (1, 2, 3))
    open_at, close_at = argument.find("["), argument.find("]")
    if not tag or not expression:
        errors.append(f"{where}: tag and key expression are required")
        return None
    if open_at < 0 or close_at < open_at or argument[close_at + 1:] != "":
        errors.append(f"{where}: options must close the line in brackets")
        return None
    # Tag, expression and condition hold no commas, so the bracket starts item 4.
    if argument.count(",", 0, open_at) != 3:
        errors.append(f"{where}: expected tag,expression,condition,[options]")
        return None
    options = [o for o in argument[open_at + 1: close_at].split(",") if o]
    unknown = [o for o in options if o not in OPTION_ORDER]
    if unknown:
        errors.append(f"{where}: unknown options {unknown}")
    elif options != sorted(options, key=OPTION_ORDER.index) or len(set(options)) != len(options):
        errors.append(f"{where}: options must be written once each in the order {OPTION_ORDER}")
    if "DTOS" in expression.upper():
        errors.append(f"{where}: DTOS is not available; key a date as its own segment")
    segments = expression.split(";")
    for segment in segments:
        check_key_segment(segment, fields, where, errors)
    if (len(segments) > 1) != ("COMPOUND" in options):
        errors.append(f"{where}: COMPOUND must be set exactly for keys of several segments")
    if condition:
        check_condition(condition, fields, where, errors)
    return tag, options


def check_field(argument, table, errors):
    where = f"{table} FIELD {argument}"
    if not argument.endswith(";") or argument.count(";") != 1:
        errors.append(f"{where}: a field definition ends with one ';'")
        return None
    items = argument[:-1].split(",")
    if len(items) != 4:
        errors.append(f"{where}: expected name,TYPE,length,decimals;")
        return None
    name, word, length, decimals = items
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
        errors.append(f"{where}: bad field name {name!r}")
    if word not in TYPES:
        errors.append(f"{where}: unknown type word {word!r}")
        return name
    if not (length.isdigit() and decimals.isdigit()):
        errors.append(f"{where}: length and decimals must be whole numbers")
        return name
    fixed_length, fixed_decimals = TYPES[word]
    length, decimals = int(length), int(decimals)
    if fixed_length is None and length <= 0:
        errors.append(f"{where}: {word} needs a length")
    if fixed_length is not None and length != fixed_length:
        errors.append(f"{where}: {word} is stored with length {fixed_length}")
    if fixed_decimals is not None and decimals != fixed_decimals:
        errors.append(f"{where}: {word} is stored with {fixed_decimals} decimals")
    stamp = STAMP_FIELDS.get(name.lower())
    if stamp and (word, length, decimals) != stamp:
        errors.append(f"{where}: stamp field must be {','.join(map(str, stamp))}")
    return name


def check_text(text):
    """Check one structure file's text; returns (alias, tables, errors)."""
    errors = []
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    tables = {}
    alias = None
    position = 0

    def next_statement():
        nonlocal position
        if position >= len(lines):
            return None
        line = lines[position]
        position += 1
        if "\r" in line or "\t" in line:
            errors.append(f"line {position}: stray control character")
        return statement(line)

    first = next_statement()
    if not first or first[0] != "ALIAS":
        errors.append("the first statement must be ALIAS")
        return alias, tables, errors
    parts = first[1].split(",")
    if len(parts) != 3 or not parts[0] or not parts[1] or not parts[2]:
        errors.append(f"ALIAS {first[1]}: expected alias,data folder,type letter")
    else:
        alias = parts[0]
        if parts[2].upper() != "A":
            errors.append(f"ALIAS {first[1]}: the tables are proprietary tables (type letter A)")

    while True:
        st = next_statement()
        if st is None:
            break
        keyword, argument = st
        if keyword != "TABLE_BEGIN":
            errors.append(f"line {position}: expected TABLE_BEGIN, found {keyword!r}")
            continue
        st = next_statement()
        if st is None or st[0] != "TABLE":
            errors.append(f"line {position}: TABLE must follow TABLE_BEGIN")
            break
        file_name = st[1]
        m = re.fullmatch(r"([A-Z][A-Z0-9_]*)\.ADT", file_name)
        if not m:
            errors.append(f"TABLE {file_name}: expected an upper-case NAME.ADT")
            break
        table = m.group(1)
        if table in tables:
            errors.append(f"TABLE {file_name}: described twice")
        fields = []
        indexes = []
        state = "FIELD"
        while True:
            st = next_statement()
            if st is None:
                errors.append(f"{table}: the file ends inside the table block")
                break
            keyword, argument = st
            if state == "FIELD" and keyword == "FIELD":
                name = check_field(argument, table, errors)
                if name:
                    fields.append(name)
            elif state == "FIELD" and keyword == "FIELD_END":
                state = "INDEX"
            elif state == "INDEX" and keyword == "INDEX":
                indexes.append(argument)
            elif state == "INDEX" and keyword == "INDEX_END":
                break
            else:
                errors.append(f"{table}: unexpected {keyword!r} in the {state} list")
        seen = set()
        for name in fields:
            if name.upper() in seen:
                errors.append(f"{table}: field {name} is listed twice (names ignore case)")
            seen.add(name.upper())
        if not fields:
            errors.append(f"{table}: no fields")
        tags = []
        for argument in indexes:
            result = check_index(argument, seen, table, errors)
            if result:
                tags.append(result)
        tag_names = [t.upper() for t, _ in tags]
        for t in set(tag_names):
            if tag_names.count(t) > 1:
                errors.append(f"{table}: index tag {t} is listed twice (tags ignore case)")
        tables[table] = (fields, tags)
    return alias, tables, errors


def check_tables(alias, tables, errors, expected_sets=EXPECTED):
    """The table list of the alias, in order, each with a primary or unique tag."""
    if alias not in expected_sets:
        errors.append(f"unknown alias {alias!r}; expected one of {sorted(expected_sets)}")
        return
    expected, without_index = expected_sets[alias]
    names = list(tables)
    if names != sorted(names):
        errors.append("tables are not in alphabetical order")
    missing = sorted(set(expected) - set(names))
    extra = sorted(set(names) - set(expected))
    if missing:
        errors.append(f"tables missing: {missing}")
    if extra:
        errors.append(f"tables not expected: {extra}")
    for table, (fields, tags) in tables.items():
        if table in without_index:
            if tags:
                errors.append(f"{table}: this table has no index")
            continue
        if not any(t.upper() == "PRIMARY" or "UNIQUE" in o for t, o in tags):
            errors.append(f"{table}: needs a PRIMARY tag or a unique tag")


def check_file(path):
    with open(path, encoding="ascii") as f:
        alias, tables, errors = check_text(f.read())
    check_tables(alias, tables, errors)
    return alias, tables, errors


def report(path):
    alias, tables, errors = check_file(path)
    field_count = sum(len(f) for f, _ in tables.values())
    tag_count = sum(len(t) for _, t in tables.values())
    print(f"{path}: alias {alias}, {len(tables)} tables, {field_count} fields, {tag_count} index tags")
    for table, (fields, tags) in tables.items():
        print(f"  {table:<10} {len(fields):>4} fields  {len(tags):>2} tags  {' '.join(t for t, _ in tags)}")
    for e in errors:
        print(f"  ERROR {e}")
    return not errors


# Each sample breaks one rule of a clean two-table file; the checker must say so
# with the given words.
GOOD_BLOCK = (
    "TABLE_BEGIN\nTABLE AIRPORTS.ADT\nFIELD ID,CHARACTER,5,0;\nFIELD Name,CHARACTER,30,0;\n"
    "FIELD Zone,DOUBLE,8,0;\nFIELD_END\nINDEX ByID,ID,,[UNIQUE]\nINDEX ByName,UPPER(NAME),,[]\nINDEX_END\n"
)
CURSYNC_BLOCK = "TABLE_BEGIN\nTABLE CURSYNC.ADT\nFIELD Last_PilotLog_Update,TIMESTAMP,8,0;\nFIELD_END\nINDEX_END\n"
CLEAN = GOOD_BLOCK + CURSYNC_BLOCK
SELF_TEST = [
    ("clean sample", CLEAN, None),
    ("statement before ALIAS", "TABLE_BEGIN\nALIAS X,D/,A\n" + CLEAN, "first statement"),
    ("wrong length", CLEAN.replace("Zone,DOUBLE,8", "Zone,DOUBLE,4"), "length 8"),
    ("unknown type", CLEAN.replace("DOUBLE", "FLOAT"), "unknown type word"),
    ("missing semicolon", CLEAN.replace("30,0;", "30,0"), "ends with one"),
    ("duplicate field", CLEAN.replace("FIELD Zone", "FIELD name"), "listed twice"),
    ("unknown key field", CLEAN.replace("UPPER(NAME)", "UPPER(CITY)"), "unknown field"),
    ("unknown key function", CLEAN.replace("UPPER(NAME)", "SOUNDEX(NAME)"), "not available"),
    ("concatenated key", CLEAN.replace("UPPER(NAME)", "ID+NAME"), "concatenates"),
    ("missing COMPOUND", CLEAN.replace("UPPER(NAME),,[]", "ID;NAME,,[]"), "COMPOUND"),
    ("options out of order", CLEAN.replace("UPPER(NAME),,[]", "ID;NAME,,[UNIQUE,COMPOUND]"), "order"),
    ("condition field", CLEAN.replace("UPPER(NAME),,[]", "NAME,Closed = FALSE,[]"), "condition"),
    ("block not closed", GOOD_BLOCK.replace("INDEX_END\n", ""), "ends inside"),
    ("no primary or unique tag", CLEAN.replace("[UNIQUE]", "[]"), "PRIMARY tag or a unique tag"),
    ("index on a table without one", CLEAN.replace("FIELD_END\nINDEX_END", "FIELD_END\nINDEX P,LAST_PILOTLOG_UPDATE,,[]\nINDEX_END"), "has no index"),
    ("tables out of order", CURSYNC_BLOCK + GOOD_BLOCK, "alphabetical"),
    ("table missing", CLEAN.replace("AIRPORTS", "AIRPORT"), "tables missing"),
    ("bad stamp", CLEAN.replace("FIELD_END", "FIELD ModifiedBy,CHARACTER,20,0;\nFIELD_END", 1), "stamp"),
]


def self_test():
    sample_sets = {"X": (["AIRPORTS", "CURSYNC"], {"CURSYNC"})}
    failures = 0
    for title, body, expect in SELF_TEST:
        text = body if "ALIAS" in body else "ALIAS X,D/,A\n" + body
        alias, tables, errors = check_text(text)
        if alias:
            check_tables(alias, tables, errors, sample_sets)
        ok = (not errors) if expect is None else any(expect in e for e in errors)
        if not ok:
            failures += 1
            print(f"FAIL {title}: {errors}")
    print(f"self-test: {len(SELF_TEST) - failures} of {len(SELF_TEST)} samples judged as expected")
    return failures == 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    paths = argv[1:] or [os.path.join(here, "wingldgr.ads"), os.path.join(here, "wgprogram.ads")]
    ok = all([report(p) for p in paths])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
