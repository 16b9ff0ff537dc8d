#!/usr/bin/env python3
"""Names every skipped GoogleTest case of a test run with its reason.

CTest counts a skipped case as passed; the programs' result files (GTEST_OUTPUT=xml:<folder>/, one per
program run) say which were skipped and why. Usage: skip_summary.py <folder>. Prints one line per
skipped case, "<program>: <suite>.<case>: <reason> (<source>:<line>)", sorted, after a count; a result
file that cannot be read is named as such. The exit code is 0 either way: a skip is reported, not judged.
"""

import os
import sys
import xml.etree.ElementTree as ElementTree


def reason_of(text):
    """The reason given to GTEST_SKIP(), from the result's text: its location line, then "Skipped" and
    the streamed reason."""
    lines = [line.strip() for line in (text or "").splitlines()]
    location = lines[0] if lines else ""
    words = [line for line in lines[1:] if line and line != "Skipped"]
    return " ".join(words) or "no reason given", location


def skipped_cases(path):
    """(case, reason, location) of every skipped case in one result file."""
    program = os.path.splitext(os.path.basename(path))[0]
    root = ElementTree.parse(path).getroot()
    for case in root.iter("testcase"):
        skipped = case.find("skipped")
        if skipped is None and case.get("result") != "skipped":
            continue
        text = skipped.text if skipped is not None and skipped.text else (
            skipped.get("message") if skipped is not None else "")
        reason, location = reason_of(text)
        yield program, "%s.%s" % (case.get("classname"), case.get("name")), reason, location


def main(argv):
    folder = argv[1] if len(argv) > 1 else "."
    rows, unreadable = [], []
    names = sorted(n for n in os.listdir(folder) if n.endswith(".xml")) if os.path.isdir(folder) else []
    for name in names:
        try:
            rows.extend(skipped_cases(os.path.join(folder, name)))
        except (ElementTree.ParseError, OSError) as error:
            unreadable.append("%s (%s)" % (name, error))
    print("Skipped GoogleTest cases (CTest counts them as passed): %d, from %d result files"
          % (len(rows), len(names)))
    for program, case, reason, location in sorted(rows):
        print("  %s: %s: %s (%s)" % (program, case, reason, location))
    for entry in unreadable:
        print("  unreadable result file: %s" % entry)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
