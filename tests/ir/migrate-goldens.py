#!/usr/bin/env python3
"""Brings goldens written out in full to the form run-fixtures.py compares:
each message a fixture's comment states word for word is left out of its
golden (see tests/ir/README.md). Works on the text alone, without the
driver, so it changes nothing but those messages; a fixture whose golden
was right before is right after, and a test run shows it.

    tests/ir/migrate-goldens.py [FIXTURE...]

(default: every fixture under tests/ir). Run it on fixtures that come from
a branch written before the rule, then run the fixtures' tests. Running it
again changes nothing."""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def load_runner():
    spec = importlib.util.spec_from_file_location("run_fixtures", os.path.join(HERE, "run-fixtures.py"))
    runner = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(runner)
    return runner


def main():
    runner = load_runner()
    fixtures = sys.argv[1:] or runner.find_fixtures(HERE)
    changed = 0
    for path in fixtures:
        folder, name = os.path.split(os.path.abspath(path))
        golden = os.path.join(folder, name[: -len(runner.FIXTURE_SUFFIX)] + runner.EXPECTED_SUFFIX)
        if not name.endswith(runner.FIXTURE_SUFFIX) or not os.path.exists(golden):
            print("skipped %s: not a fixture with a golden" % path)
            continue
        with open(path, errors="replace") as f:
            stated = runner.stated_messages(f.read())
        with open(golden) as f:
            old = f.read()
        new = runner.state_once(old, name, stated)
        if new != old:
            with open(golden, "w") as f:
                f.write(new)
            changed += 1
            print("migrated %s" % os.path.relpath(golden))
    print("%d of %d goldens migrated" % (changed, len(fixtures)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
