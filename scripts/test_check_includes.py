#!/usr/bin/env python3
"""Runs scripts/check-includes on small trees made for each case."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-includes")

# (file, include line, whether the check must refuse it)
CASES = [
    ("layer/core/a.cpp", '#include "app/shell/desktop.h"', True),
    ("layer/graphics/a.cpp", '#include "installer/inspath.h"', True),
    ("layer/core/a.cpp", '#include "layer/graphics/vyrtext.h"', True),
    ("layer/core/a.cpp", '#include "layer/graphics/vyrvgc.h"', False),
    ("layer/graphics/a.cpp", '#include "layer/core/vyrwin.h"', False),
    ("layer/core/a.cpp", "#include <unistd.h>", True),
    ("app/shell/a.cpp", "#include <QWidget>", True),
    ("app/worksheet/a.cpp", "#include <sys/stat.h>", True),
    ("installer/a.cpp", "#include <zlib.h>", True),
    ("installer/a.cpp", '#include "platform/pf_fs.h"', False),
    ("installer/a.cpp", '#include "platform/pf_window.h"', True),
    ("app/chart/a.cpp", '#include "platform/pf_system.h"', True),
    ("app/shell/a.cpp", '#include "platform/pf_form_qt.h"', True),
    ("layer/core/a.cpp", '#include "platform/pf_window.h"', False),
    ("platform/a.cpp", "#include <QWidget>", False),
    ("platform/a.cpp", "#include <unistd.h>", False),
    ("platform/a.cpp", '#include "layer/core/vyrwin.h"', True),
    ("app/worksheet/a.cpp", "#include <cstdio>", False),
    ("app/worksheet/a.cpp", '#include "vyrwin.h"', True),
    ("app/worksheet/a.cpp", '#include "app/shell/filedlg.h"', True),
    ("app/worksheet/a.cpp", '#include "app/shell/filerequest.h"', False),
    ("app/worksheet/a.cpp", '#include "app/chart/chart_standins.h"', True),
    ("app/worksheet/a.cpp", '#include "app/chart/chartdata.h"', False),
    ("app/worksheet/a.cpp", '#include "app/render2d/axes.h"', True),
    ("app/worksheet/a.cpp", '#include "installer/inspath.h"', True),
    ("app/worksheet/a.cpp", '#include "tests/support/test_paths.h"', True),
    ("app/shell/a.cpp", '#include "app/worksheet/tabledoc.h"', False),
    ("app/chart/a.cpp", '#include "app/worksheet/tabledoc.h"', False),
    ("app/drawing/a.cpp", '#include "app/shell/desktop.h"', True),
    ("installer/a.cpp", '#include "app/shell/desktop.h"', True),
    ("installer/a.cpp", '#include "layer/graphics/vyrtext.h"', False),
    ("layer/core/a.cpp", '#include "resources/layer_ids.h"', False),
    ("layer/core/a.cpp", '#include "resources/zelk_ids.h"', True),
    ("app/worksheet/a.cpp", '#include "resources/zelk_ids.h"', False),
    ("installer/a.cpp", '#include "resources/zelk_ids.h"', True),
    ("installer/a.cpp", '#include "resources/install_ids.h"', False),
    ("platform/a.cpp", '#include "resources/layer_ids.h"', True),
    ("tools/rsc/a.cpp", '#include "layer/core/vyrwin.h"', True),
    ("tests/app/a.cpp", "#include <unistd.h>", False),
    ("tests/app/a.cpp", '#include "platform/pf_fs.h"', False),
    ("bench/a.cpp", '#include "app/shell/filedlg.h"', False),
    ("fuzz/a.cpp", "#include <QImage>", False),
    # Angle brackets and quotes reach the same files.
    ("layer/core/a.cpp", "#include <app/shell/desktop.h>", True),
    ("app/worksheet/a.cpp", "#include <app/shell/filedlg.h>", True),
    ("app/worksheet/a.cpp", "#include <installer/inspath.h>", True),
    ("layer/core/a.cpp", "#include <layer/graphics/vyrvgc.h>", False),
    ("app/shell/a.cpp", '#include "QWidget"', True),
    ("app/shell/a.cpp", '#include "unistd.h"', True),
    # A path is judged where it leads, and written without detours.
    ("app/worksheet/a.cpp", '#include "app/worksheet/../shell/prefs.h"', True),
    ("layer/core/a.cpp", '#include "layer/core/../../app/shell/desktop.h"', True),
    ("app/worksheet/a.cpp", '#include "app/worksheet/../shell/filerequest.h"', True),
    ("app/worksheet/a.cpp", '#include "./app/worksheet/tabledoc.h"', True),
    ("app/worksheet/a.cpp", '#include "app//worksheet/tabledoc.h"', True),
    ("app/worksheet/a.cpp", '#include "../shell/prefs.h"', True),
    # Qt's lowercase headers.
    ("app/shell/a.cpp", "#include <qstring.h>", True),
    ("layer/core/a.cpp", "#include <qwidget.h>", True),
    ("app/chart/a.cpp", "#include <qt6/QtCore/qstring.h>", True),
    ("platform/a.cpp", "#include <qstring.h>", False),
    # A folder the rule does not name yet, from inside and from outside.
    ("app/newkind/a.cpp", '#include "app/newkind/a.h"', True),
    ("app/newkind/a.cpp", "#include <cstdio>", True),
    ("app/chart/a.cpp", '#include "app/newkind/a.h"', True),
    ("layer/extra/a.cpp", '#include "layer/core/vyrwin.h"', True),
    ("app/a.cpp", '#include "layer/core/vyrwin.h"', True),
]


def run_check(root):
    return subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)


def tree(files):
    root = tempfile.TemporaryDirectory()
    for path, text in files.items():
        full = os.path.join(root.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    return root


class CheckIncludes(unittest.TestCase):
    def test_each_case(self):
        for path, line, refused in CASES:
            with self.subTest(path=path, line=line):
                with tree({path: "// a file\n" + line + "\nint x;\n"}) as root:
                    r = run_check(root)
                self.assertEqual(r.returncode, 1 if refused else 0, r.stdout + r.stderr)
                if refused:
                    self.assertIn(path + ":2:", r.stdout)

    def test_reports_every_fault_and_passes_clean_files(self):
        files = {
            "app/worksheet/sort.cpp": '#include "app/worksheet/sort.h"\n#include "app/chart/chartdata.h"\n',
            "app/worksheet/export.cpp": '#include "app/shell/desktop.h"\n',
            "layer/core/vyrapp.cpp": '#include "layer/core/vyrapp.h"\n#include <QWidget>\n',
        }
        with tree(files) as root:
            r = run_check(root)
        self.assertEqual(r.returncode, 1)
        self.assertIn("app/worksheet/export.cpp:1:", r.stdout)
        self.assertIn("layer/core/vyrapp.cpp:2:", r.stdout)
        self.assertNotIn("sort.cpp", r.stdout)
        self.assertIn("2 includes break", r.stdout)

    def test_commented_out_lines_are_not_includes(self):
        with tree({"layer/core/a.cpp": '// #include "app/shell/desktop.h"\n'}) as root:
            self.assertEqual(run_check(root).returncode, 0)


if __name__ == "__main__":
    unittest.main()
