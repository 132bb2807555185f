"""Runs one Python test module as `python3 -m unittest -v` does, but a run in which a case skipped
and none failed ends with the code CTest shows as "skipped", so that a skip is never counted as
passed.

Usage: python3 tests/unittest_main.py path/to/test_module.py [test names...]
"""
import os
import sys
import unittest

SKIPPED = 77  # SKIP_RETURN_CODE of every test (tests/CMakeLists.txt)


def main():
    path = os.path.abspath(sys.argv[1])
    sys.path.insert(0, os.path.dirname(path))
    module = os.path.splitext(os.path.basename(path))[0]
    names = [module + "." + name for name in sys.argv[2:]] or [module]
    program = unittest.main(module=None, argv=[sys.argv[0], "-v"] + names, exit=False)
    result = program.result
    if not result.wasSuccessful():
        return 1
    return SKIPPED if result.skipped else 0


if __name__ == "__main__":
    sys.exit(main())
