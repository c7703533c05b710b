#!/usr/bin/env python3
"""Reads a problem package the way DOMjudge's problem importer reads its
zip: what the tests of shunt-package check that DOMjudge takes from it.

    domjudge_import.py PACKAGE_DIR

There is no PHP here, so this follows
webapp/src/Service/ImportProblemService.php of DOMjudge (commit a023fd3e,
in ../shared/tools/domjudge) step by step, each step named by its function:
importZippedProblem's properties (domjudge-problem.ini, then .timelimit,
then problem.yaml through parseYaml, and the check that .timelimit and
problem.yaml agree), searchAndAddValidator's output validator files, the
statement lookup, and the sample and secret test cases.

Prints one JSON object: what the import takes, and "danger" with the
messages that make DOMjudge refuse the package.
"""

import json
import os
import sys

import yaml


def entries(root):
    """The zip's entry names: every file, relative, with "/" separators."""
    names = []
    for base, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(base, name)
            names.append(os.path.relpath(path, root).replace(os.sep, "/"))
    return names


def read(root, name):
    path = os.path.join(root, name)
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def parse_ini(text):
    """parse_ini_string for the plain key = value lines DOMjudge writes."""
    values = {}
    for line in text.decode("utf-8").splitlines():
        line = line.strip()
        if not line or line[0] in ";#[":
            continue
        key, _, value = line.partition("=")
        value = value.strip()
        if len(value) >= 2 and value[0] == value[-1] == '"':
            value = value[1:-1]
        values[key.strip()] = value
    return values


def is_numeric(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


def main():
    root = sys.argv[1]
    names = entries(root)
    out = {"danger": [], "warning": []}
    problem = {}

    ini = read(root, "domjudge-problem.ini")
    problem_yaml = read(root, "problem.yaml")
    if ini is None and problem_yaml is None:
        out["danger"].append("neither domjudge-problem.ini nor problem.yaml")
        print(json.dumps(out))
        return 0
    properties = parse_ini(ini) if ini is not None else {}
    for key in ("name", "timelimit", "special_run", "special_compare",
                "externalid"):
        if key in properties:
            problem[key] = properties[key]

    tle_value = None
    tle = read(root, ".timelimit")
    if tle is not None:
        trimmed = tle.decode("utf-8").strip()
        if not is_numeric(trimmed):
            out["danger"].append("Invalid time limit in .timelimit file")
            print(json.dumps(out))
            return 0
        tle_value = float(trimmed)
        problem.setdefault("timelimit", tle_value)
    problem.setdefault("name", os.path.basename(os.path.abspath(root)))
    problem.setdefault("timelimit", 10)

    # parseYaml
    validation_mode = "default"
    if problem_yaml is not None:
        data = yaml.safe_load(problem_yaml) or {}
        if "name" in data:
            name = data["name"]
            if isinstance(name, dict):
                chosen = None
                for lang, text in name.items():
                    if chosen is None or lang == "en":
                        chosen = text
                name = chosen
            problem["name"] = name
        problem["types"] = data.get("type", "pass-fail").split(" ")
        if "interactive" in problem["types"]:
            validation_mode = "custom interactive"
        if "validator_flags" in data:
            problem["special_compare_args"] = data["validator_flags"]
        if data.get("validation") in ("custom", "custom interactive",
                                      "custom multi-pass"):
            validation_mode = data["validation"]
        limits = data.get("limits") or {}
        if "time_limit" in limits:
            problem["timelimit"] = limits["time_limit"]
        if "memory" in limits:
            problem["memlimit"] = 1024 * limits["memory"]
        if "output" in limits:
            problem["outputlimit"] = 1024 * limits["output"]
    if tle_value is not None and \
            abs(float(problem["timelimit"]) - tle_value) > 1e-9:
        out["danger"].append("Conflicting time limits")
    problem["timelimit"] = float(problem["timelimit"])
    out["validation_mode"] = validation_mode

    # searchAndAddValidator
    validator_files = [n for n in names
                       if n.startswith("output_validators/") or
                       n.startswith("output_validator")]
    if not validator_files:
        if validation_mode != "default":
            out["danger"].append("Custom validator specified but not found.")
        out["compare"] = None
    else:
        first = validator_files[0]
        directory = first[:first.rfind("/")] + "/"
        if any(not n.startswith(directory) for n in validator_files):
            out["danger"].append("Found multiple custom output validators.")
        out["compare"] = sorted(os.path.basename(n) for n in validator_files)

    # The statement, also looked for in its obsolete place.
    out["statement"] = None
    for directory in ("problem_statement/", ""):
        for kind in ("pdf", "html", "txt"):
            name = directory + "problem." + kind
            if read(root, name) is not None:
                out["statement"] = {"file": name, "type": kind}
                break
        if out["statement"] is not None:
            break

    # parseTestCaseGroupMeta: the groups' flags for the output validator.
    out["group_flags"] = {}
    for name in names:
        if name.startswith("data/") and (name.endswith("/test_group.yaml") or
                                         name.endswith("/testdata.yaml")):
            meta = yaml.safe_load(read(root, name)) or {}
            if "output_validator_flags" in meta:
                out["group_flags"][os.path.dirname(name)] = \
                    meta["output_validator_flags"]

    # Sample, then secret test cases, each an .in with its .ans.
    out["testcases"] = []
    for kind in ("sample", "secret"):
        found = []
        for name in names:
            if name.startswith("data/%s/" % kind) and name.endswith(".in"):
                if name[:-3] + ".ans" in names:
                    found.append(name[len("data/%s/" % kind):-3])
        for case in sorted(found):
            base = "data/%s/%s" % (kind, case)
            for ext in (".in", ".ans"):
                if b"\r" in read(root, base + ext):
                    out["warning"].append(base + ext +
                                          " contains Windows newlines")
            out["testcases"].append({"name": case, "sample": kind == "sample"})

    out["problem"] = problem
    print(json.dumps(out, sort_keys=True))
    return 0


if __name__ == "__main__":
    sys.exit(main())
