#!/usr/bin/env python3
"""Fails when a text of the program has no translation, or a translation drops or adds a placeholder.

  check_translations.py --lupdate LUPDATE --sources src/ translations/pendulo_de.ts ...
      collects the texts of the sources into a copy of each .ts file first (as the update_translations
      target does), so a text added to the code without a translation is found;
  check_translations.py FILE.ts ...   checks the files as they are.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# %1 .. %99, %L1 (localized number), %n (plural count); "%%" is a literal percent sign.
PLACEHOLDER = re.compile(r"%%|%L?\d{1,2}|%Ln|%n")
UPDATE_COMMAND = "cmake --build --preset debug --target update_translations"


def placeholders(text):
    return sorted(p for p in PLACEHOLDER.findall(text or "") if p != "%%")


def where(message):
    location = message.find("location")
    if location is None:
        return ""
    return f" ({os.path.relpath(location.get('filename'))}:{location.get('line')})"


def problems_of(ts_path, language):
    problems = []
    for context in ET.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source") or ""
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else "unfinished"
            if kind in ("vanished", "obsolete"):
                continue
            forms = [translation] if translation is not None else []
            if message.get("numerus") == "yes" and translation is not None:
                forms = list(translation.iter("numerusform"))
            texts = [form.text or "" for form in forms]
            label = f"{name}: \"{source}\"{where(message)}"
            if kind == "unfinished" or not texts or not all(text.strip() for text in texts):
                problems.append(f"no {language} translation: {label}")
                continue
            for text in texts:
                if placeholders(text) != placeholders(source):
                    problems.append(f"placeholders {' '.join(placeholders(source)) or 'none'} become "
                                    f"{' '.join(placeholders(text)) or 'none'} in \"{text}\": {label}")
    return problems


def language_of(ts_path):
    return ET.parse(ts_path).getroot().get("language", "?")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lupdate")
    parser.add_argument("--sources")
    parser.add_argument("ts_files", nargs="+")
    args = parser.parse_args()

    problems = []
    with tempfile.TemporaryDirectory() as work:
        for ts_path in args.ts_files:
            checked = ts_path
            if args.lupdate:
                checked = os.path.join(work, os.path.basename(ts_path))
                shutil.copyfile(ts_path, checked)
                result = subprocess.run([args.lupdate, "-silent", "-locations", "absolute", "-no-obsolete",
                                         "-extensions", "cpp,h", args.sources, "-ts", checked],
                                        capture_output=True, text=True)
                if result.returncode != 0:
                    print(result.stderr, file=sys.stderr)
                    return 1
            found = problems_of(checked, language_of(ts_path))
            problems += [f"{os.path.basename(ts_path)}: {problem}" for problem in found]

    for problem in problems:
        print(problem)
    if problems:
        print(f"\n{len(problems)} problem(s). New or changed texts: run '{UPDATE_COMMAND}', then translate "
              "the unfinished entries (e.g. with 'linguist translations/pendulo_de.ts').")
        return 1
    print("every text has a translation with the same placeholders")
    return 0


if __name__ == "__main__":
    sys.exit(main())
