#!/usr/bin/env python3
"""Generate the table and field name constants from the structure files.

Reads the structure files (wingldgr.ads, wgprogram.ads) with the statement
rules the programs use and writes two headers:

- schema/tables.h: namespace wg::tbl::<TABLE> per table, holding TableName,
  one constant per field spelt as in the file, and Tag_<tag> per index tag.
- schema/tablecatalog.h: every constant of tables.h with the name of its
  table, its kind and its identifier, so a test can hold them against the
  structure files as the programs read them.

A header is rewritten only when its text changes, so an edit of the structure
file that leaves the names alone recompiles nothing.

Usage:
    gen_table_names.py --out-dir DIR [--stamp FILE] FILE.ads [FILE.ads ...]
    gen_table_names.py --self-test     run the generator against sample files
"""

import argparse
import os
import re
import sys
import tempfile

# Lines are split as the structure checker beside this script splits them.
from check_structure import statement

# C++20 keywords and alternative tokens: a field spelt like one takes a trailing underscore.
CPP_KEYWORDS = set("""
    alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
    char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
    co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
    extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
    nullptr operator or or_eq private protected public register reinterpret_cast requires return
    short signed sizeof static static_assert static_cast struct switch template this thread_local
    throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
    xor xor_eq
""".split())

TABLE_NAME = "TableName"
TAG_PREFIX = "Tag_"
IDENTIFIER = re.compile(r"[A-Za-z][A-Za-z0-9_]*\Z")


class StructureError(Exception):
    pass


def read_tables(path):
    """[(table name without .ADT, [field names], [tag names])] in file order."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    tables = []
    current = None
    section = None
    for number, raw in enumerate(lines, 1):
        keyword, argument = statement(raw.rstrip("\r"))
        where = f"{path}:{number}"
        if keyword == "TABLE_BEGIN":
            if current is not None:
                raise StructureError(f"{where}: TABLE_BEGIN inside a table block")
            current = {"name": None, "fields": [], "tags": []}
            section = "head"
        elif current is None:
            continue
        elif keyword == "TABLE" and section == "head":
            name = argument.strip()
            if name.upper().endswith(".ADT"):
                name = name[:-4]
            current["name"] = name
            section = "fields"
        elif keyword == "FIELD" and section == "fields":
            current["fields"].append(argument.strip().split(",")[0].strip())
        elif keyword == "FIELD_END" and section == "fields":
            section = "indexes"
        elif keyword == "INDEX" and section == "indexes":
            current["tags"].append(argument.strip().split(",")[0].strip())
        elif keyword == "INDEX_END" and section == "indexes":
            if not current["name"]:
                raise StructureError(f"{where}: table block without a TABLE line")
            tables.append((current["name"], current["fields"], current["tags"]))
            current = None
    if current is not None:
        raise StructureError(f"{path}: the last table block is cut short")
    return tables


def constants_of(table, fields, tags, where):
    """[(identifier, value, kind, note)] for one table; refuses names that cannot be identifiers."""
    if not IDENTIFIER.match(table) or "__" in table or table in CPP_KEYWORDS:
        raise StructureError(f"{where}: table name {table!r} cannot be a C++ namespace")
    result = [(TABLE_NAME, table, "Table", "")]
    for field in fields:
        if not IDENTIFIER.match(field) or "__" in field:
            raise StructureError(f"{where}: field name {field!r} of {table} cannot be a C++ name")
        if field in CPP_KEYWORDS:
            result.append((field + "_", field, "Field", "a C++ keyword"))
        elif field == TABLE_NAME:
            result.append((field + "_", field, "Field", "clashes with TableName"))
        else:
            result.append((field, field, "Field", ""))
    for tag in tags:
        if not re.fullmatch(r"[A-Za-z0-9_]+", tag) or "__" in tag:
            raise StructureError(f"{where}: index tag {tag!r} of {table} cannot be part of a C++ name")
        result.append((TAG_PREFIX + tag, tag, "Tag", ""))
    seen = set()
    for identifier, _, _, _ in result:
        if identifier in seen:
            raise StructureError(f"{where}: {table} would declare {identifier} twice")
        seen.add(identifier)
    return result


def collect(paths):
    tables = []
    owner = {}
    for path in paths:
        for table, fields, tags in read_tables(path):
            if table in owner:
                raise StructureError(f"{path}: table {table} is described in {owner[table]} already")
            owner[table] = path
            tables.append((os.path.basename(path), table, constants_of(table, fields, tags, path)))
    return tables


def header_text(tables):
    sources = sorted({source for source, _, _ in tables})
    out = [
        "// Generated from " + " and ".join(sources) + " by resources/tools/gen_table_names.py: do not edit.",
        "// One namespace per table, spelt as the structure file spells it without .ADT.",
        "// TableName is the table; each field has a constant spelt as in the file, except",
        "// that a field spelt like a C++ keyword or like TableName takes a trailing",
        "// underscore (FIELD::TableName_); Tag_<tag> names each index tag.",
        "#pragma once",
        "",
        "#include <QtCore/QLatin1StringView>",
        "",
        "namespace wg::tbl {",
    ]
    for source, table, constants in tables:
        out.append("")
        out.append(f"namespace {table} {{ // {source}")
        for identifier, value, _, note in constants:
            comment = f" // {note}" if note else ""
            out.append(f'inline constexpr QLatin1StringView {identifier}{{"{value}"}};{comment}')
        out.append(f"}} // namespace {table}")
    out += ["", "} // namespace wg::tbl", ""]
    return "\n".join(out)


def catalog_text(tables):
    out = [
        "// Generated by resources/tools/gen_table_names.py: do not edit.",
        "// Every constant of schema/tables.h, for holding them against the structure files.",
        "#pragma once",
        "",
        '#include "schema/tables.h"',
        "",
        "namespace wg::tbl::catalog {",
        "",
        "enum class Kind { Table, Field, Tag };",
        "",
        "struct Entry {",
        "    QLatin1StringView table;      // the namespace",
        "    Kind kind;",
        "    QLatin1StringView identifier; // the constant's C++ name",
        "    QLatin1StringView value;      // the constant itself",
        "};",
        "",
        "inline constexpr Entry kEntries[] = {",
    ]
    for _, table, constants in tables:
        for identifier, _, kind, _ in constants:
            out.append(f'    {{QLatin1StringView{{"{table}"}}, Kind::{kind}, QLatin1StringView{{"{identifier}"}}, '
                       f"{table}::{identifier}}},")
    out += ["};", "", "} // namespace wg::tbl::catalog", ""]
    return "\n".join(out)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temporary, path)


def generate(files, out_dir):
    tables = collect(files)
    write_if_changed(os.path.join(out_dir, "schema", "tables.h"), header_text(tables))
    write_if_changed(os.path.join(out_dir, "schema", "tablecatalog.h"), catalog_text(tables))


SAMPLE = """ALIAS SAMPLE,Data/,A
TABLE_BEGIN
TABLE Sample.adt
FIELD Name,CHARACTER,10,0;
FIELD class,CHARACTER,10,0;
FIELD TableName,CHARACTER,10,0;
FIELD_END
INDEX ByName,NAME,,[]
INDEX_END
"""


def self_test():
    """Runs the generator on samples; returns the list of failures."""
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        def write(name, text):
            path = os.path.join(folder, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            return path

        good = write("good.ads", SAMPLE)
        out = os.path.join(folder, "out")
        generate([good], out)
        header_path = os.path.join(out, "schema", "tables.h")
        with open(header_path, encoding="utf-8") as f:
            header = f.read()
        for line in [
            "namespace Sample { // good.ads",
            'inline constexpr QLatin1StringView TableName{"Sample"};',
            'inline constexpr QLatin1StringView Name{"Name"};',
            'inline constexpr QLatin1StringView class_{"class"}; // a C++ keyword',
            'inline constexpr QLatin1StringView TableName_{"TableName"}; // clashes with TableName',
            'inline constexpr QLatin1StringView Tag_ByName{"ByName"};',
        ]:
            if line not in header.split("\n"):
                failures.append(f"sample header lacks {line!r}")
        with open(os.path.join(out, "schema", "tablecatalog.h"), encoding="utf-8") as f:
            catalog = f.read()
        if 'Kind::Field, QLatin1StringView{"class_"}, Sample::class_}' not in catalog:
            failures.append("the catalog lacks the renamed keyword field")

        # An unchanged header keeps its time, so nothing recompiles.
        os.utime(header_path, (1000000000, 1000000000))
        generate([good], out)
        if os.stat(header_path).st_mtime != 1000000000:
            failures.append("an unchanged header was rewritten")

        broken = {
            "a field name with a blank": SAMPLE.replace("FIELD Name,", "FIELD Full Name,"),
            "a field name starting with a digit": SAMPLE.replace("FIELD Name,", "FIELD 2Name,"),
            "a field spelt like its tag constant": SAMPLE.replace("FIELD Name,", "FIELD Tag_ByName,"),
            "a field spelt like the renamed TableName": SAMPLE.replace("FIELD Name,", "FIELD TableName_,"),
            "a table named like a keyword": SAMPLE.replace("TABLE Sample.adt", "TABLE union.adt"),
            "a block cut short": SAMPLE.replace("INDEX_END\n", ""),
            "a tag with a blank": SAMPLE.replace("INDEX ByName,", "INDEX By Name,"),
        }
        for what, text in broken.items():
            try:
                generate([write("broken.ads", text)], os.path.join(folder, "broken"))
                failures.append(f"{what} was not refused")
            except StructureError:
                pass
        try:
            generate([good, write("again.ads", SAMPLE)], os.path.join(folder, "twice"))
            failures.append("a table described in two files was not refused")
        except StructureError:
            pass
    return failures


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out-dir", help="folder that receives schema/tables.h")
    parser.add_argument("--stamp", help="file touched on every successful run")
    parser.add_argument("--self-test", action="store_true", help="run the generator against sample files")
    parser.add_argument("files", nargs="*", help="structure files")
    args = parser.parse_args(argv)
    if args.self_test:
        failures = self_test()
        for failure in failures:
            print(f"gen_table_names self-test: {failure}", file=sys.stderr)
        return 1 if failures else 0
    if not args.out_dir or not args.files:
        parser.error("--out-dir and at least one structure file are needed")
    try:
        generate(args.files, args.out_dir)
    except (OSError, StructureError) as e:
        print(f"gen_table_names: {e}", file=sys.stderr)
        return 1
    if args.stamp:
        with open(args.stamp, "w", encoding="utf-8") as f:
            f.write("")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
