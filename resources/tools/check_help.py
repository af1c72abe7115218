#!/usr/bin/env python3
"""Check that every help context the programs use has its help page.

Collects the help contexts from the sources (a constant named ...HelpContext, a number
given to HelpViewer::show), then checks that resources/help holds NNNN.html for each, with a
title and real text, that contents.html links every page, and that every link between pages
leads to a page that exists.

Usage:
    check_help.py              check the repository this file lives in
    check_help.py --self-test  run the checker against a broken sample
"""

import html
import os
import re
import sys
import tempfile

CONTEXT = re.compile(r"(?:HelpContext\s*=\s*|HelpViewer::show\(\s*)(\d{4})\b")
LINK = re.compile(r'href="([^"#:]+\.html)"', re.IGNORECASE)
MIN_WORDS = 80


def contexts(source_root):
    found = set()
    for folder, dirs, files in os.walk(source_root):
        dirs[:] = [d for d in dirs if d not in ("build", "tests", ".git", "resources")]
        for name in files:
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    found.update(CONTEXT.findall(f.read()))
    return sorted(found)


def words(page_html):
    text = re.sub(r"<[^>]+>", " ", page_html)
    return len(html.unescape(text).split())


def check(source_root, help_folder):
    problems = []
    for context in contexts(source_root):
        path = os.path.join(help_folder, context + ".html")
        if not os.path.isfile(path):
            problems.append(f"help context {context} has no page {context}.html")
            continue
        with open(path, encoding="utf-8") as f:
            page = f.read()
        if not re.search(r"<h1[^>]*>\s*\S", page, re.IGNORECASE):
            problems.append(f"{context}.html has no title")
        if words(page) < MIN_WORDS:
            problems.append(f"{context}.html has only {words(page)} words")
    contents_path = os.path.join(help_folder, "contents.html")
    if not os.path.isfile(contents_path):
        problems.append("there is no contents.html")
    pages = sorted(n for n in os.listdir(help_folder) if n.endswith(".html")) if os.path.isdir(help_folder) else []
    if os.path.isfile(contents_path):
        with open(contents_path, encoding="utf-8") as f:
            linked = set(LINK.findall(f.read()))
        for page in pages:
            if page != "contents.html" and page not in linked:
                problems.append(f"contents.html does not link {page}")
    for page in pages:
        with open(os.path.join(help_folder, page), encoding="utf-8") as f:
            for target in LINK.findall(f.read()):
                if not os.path.isfile(os.path.join(help_folder, target)):
                    problems.append(f"{page} links {target}, which does not exist")
    return problems


def self_test():
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "src"))
        os.makedirs(os.path.join(root, "help"))
        with open(os.path.join(root, "src", "a.cpp"), "w") as f:
            f.write("constexpr int kHelpContext = 1001;\nui::HelpViewer::show(1002, this);\n")
        with open(os.path.join(root, "help", "1001.html"), "w") as f:
            f.write("<h1>Short</h1><p>too short</p><a href=\"9999.html\">x</a>")
        with open(os.path.join(root, "help", "contents.html"), "w") as f:
            f.write("<h1>Contents</h1>")
        problems = check(os.path.join(root, "src"), os.path.join(root, "help"))
        expected = ["1002.html", "only", "does not link 1001.html", "9999.html"]
        missing = [e for e in expected if not any(e in p for p in problems)]
        if missing:
            print("self-test: not caught:", missing, problems)
            return 1
    print("self-test: every broken sample caught")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    problems = check(root, os.path.join(root, "resources", "help"))
    for p in problems:
        print(p)
    print(f"{len(contexts(root))} help contexts checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
