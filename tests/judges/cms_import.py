#!/usr/bin/env python3
"""Imports an exported CMS task with CMS's own loader and grades with CMS's
own code: what the tests of shunt-package --cms check.

    cms_import.py CMS_DIR TASK_DIR SUBMISSIONS_JSON

CMS_DIR holds CMS's files (cmscontrib/loaders/italy_yaml.py, the score
types, the checker step); the parts of CMS that are not there (the package
roots, the database models, the file cacher, the language list, the
templates' environment) are small stand-ins put in sys.modules first.
SUBMISSIONS_JSON names the submissions: {"extra_args": [...],
"submissions": {name: [output of test 0, output of test 1, ...]}}. Each
output is judged by the task's checker the way CMS's checker step runs it
(input.txt, correct_output.txt and the output in one directory, the
checker's first lines read by CMS's own parser), and each submission is
scored by the task's score type.

Prints one JSON object: what the loader read and each submission's
outcomes, messages and score. Exit 77 when CMS_DIR or a Python module CMS
needs is missing, saying which.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import types


def skip(why):
    print("cms_import: " + why, file=sys.stderr)
    sys.exit(77)


def stand_in(name, path=None, **attrs):
    module = types.ModuleType(name)
    if path is not None:
        module.__path__ = [path]
    module.__dict__.update(attrs)
    sys.modules[name] = module
    return module


class Record:
    """A database model: the loader's keyword or positional arguments."""

    fields = ()

    def __init__(self, *args, **kwargs):
        for field, value in zip(self.fields, args):
            setattr(self, field, value)
        for field, value in kwargs.items():
            setattr(self, field, value)


class Manager(Record):
    fields = ("filename", "digest")


class Testcase(Record):
    fields = ("codename", "public", "input", "output")


class Statement(Record):
    fields = ("language", "digest")


class Attachment(Record):
    fields = ("filename", "digest")


class FileCacher:
    """Keeps the path itself as the digest, after reading the file."""

    def put_file_from_path(self, path, description=""):
        with open(path, "rb") as f:
            f.read()
        return path


def install_stand_ins(cms_dir):
    def plugin_list(group):
        import importlib
        names = ["Sum", "GroupMin", "GroupMul", "GroupThreshold"]
        return [getattr(importlib.import_module(group + "." + n), n)
                for n in names]

    class Config:
        pass

    stand_in("cms", os.path.join(cms_dir, "cms"),
             TOKEN_MODE_DISABLED="disabled", TOKEN_MODE_FINITE="finite",
             TOKEN_MODE_INFINITE="infinite", FEEDBACK_LEVEL_FULL="full",
             FEEDBACK_LEVEL_RESTRICTED="restricted",
             FEEDBACK_LEVEL_OI_RESTRICTED="oi_restricted",
             config=Config(), rmtree=shutil.rmtree, plugin_list=plugin_list)
    models = dict(Contest=Record, User=Record, Team=Record, Task=Record,
                  Dataset=Record, Group=Record, SubmissionResult=Record,
                  Manager=Manager, Testcase=Testcase, Statement=Statement,
                  Attachment=Attachment)
    stand_in("cms.db", os.path.join(cms_dir, "cms", "db"), **models)
    stand_in("cms.db.filecacher", FileCacher=FileCacher)
    stand_in("cms.db.contest", Contest=Record)
    stand_in("cms.db.task", Task=Record)
    stand_in("cms.db.user", Team=Record, User=Record)

    class Language:
        def __init__(self, name, extension):
            self.name = name
            self.source_extension = extension

    stand_in("cms.grading", os.path.join(cms_dir, "cms", "grading"))
    stand_in("cms.grading.languagemanager",
             LANGUAGES=[Language("C++17 / g++", ".cpp")],
             HEADER_EXTS=[".h"])
    stand_in("cms.locale", Translation=object, DEFAULT_TRANSLATION=None)
    import jinja2
    environment = jinja2.Environment(extensions=["jinja2.ext.i18n"])
    for name in ("format_decimal", "format_status_text", "format_duration",
                 "format_size"):
        environment.filters[name] = str
    stand_in("cms.server", os.path.join(cms_dir, "cms", "server"))
    stand_in("cms.server.jinja2_toolbox", GLOBAL_ENVIRONMENT=environment)
    stand_in("cmscommon", os.path.join(cms_dir, "cmscommon"))
    stand_in("cmscommon.crypto", build_password=lambda p: p)
    steps = stand_in("cms.grading.steps",
                     os.path.join(cms_dir, "cms", "grading", "steps"))
    sys.path.insert(0, cms_dir)
    from cms.grading.steps import evaluation
    steps.EVALUATION_MESSAGES = evaluation.EVALUATION_MESSAGES


class FileSandbox:
    """What CMS's parser of a checker's output reads from a sandbox."""

    stdout_file = "checker.stdout"
    stderr_file = "checker.stderr"

    def __init__(self, root):
        self.root = root

    def get_file_text(self, name):
        return open(os.path.join(self.root, name), "rt", encoding="utf-8")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    cms_dir, task_dir, submissions_file = sys.argv[1:]
    loader_file = os.path.join(cms_dir, "cmscontrib", "loaders",
                               "italy_yaml.py")
    if not os.path.isfile(loader_file):
        skip(loader_file + " is missing: CMS's loader is not here")
    for module in ("yaml", "jinja2"):
        try:
            __import__(module)
        except ImportError:
            skip("Python module " + module + " is missing (Debian: python3-" +
                 module + ")")
    install_stand_ins(cms_dir)
    from cmscontrib.loaders.italy_yaml import YamlLoader
    from cms.grading.scoretypes import get_score_type
    from cms.grading.steps.trusted import extract_outcome_and_text

    with open(submissions_file) as f:
        request = json.load(f)
    result = {"detect": YamlLoader.detect(task_dir)}
    task = YamlLoader(task_dir, FileCacher()).get_task(get_statement=True)
    if task is None:
        result["task"] = None
        print(json.dumps(result))
        return 0
    dataset = task.active_dataset
    result["task"] = {
        "name": task.name,
        "title": task.title,
        "statements": sorted(task.statements),
        "primary_statements": task.primary_statements,
        "submission_format": task.submission_format,
        "time_limit": dataset.time_limit,
        "memory_limit": dataset.memory_limit,
        "task_type": dataset.task_type,
        "task_type_parameters": dataset.task_type_parameters,
        "score_type": dataset.score_type,
        "score_type_parameters": dataset.score_type_parameters,
        "managers": sorted(dataset.managers),
        "testcases": sorted(dataset.testcases),
    }
    testcases = dataset.testcases
    score_type = get_score_type(
        dataset.score_type, dataset.score_type_parameters,
        {codename: tc.public for codename, tc in testcases.items()})
    result["max_score"] = score_type.max_score
    checker = dataset.managers["checker"].digest
    result["submissions"] = {}
    for name, outputs in request["submissions"].items():
        evaluations = []
        outcomes = []
        for codename, output in zip(sorted(testcases), outputs):
            with tempfile.TemporaryDirectory() as box:
                shutil.copy(checker, os.path.join(box, "checker"))
                os.chmod(os.path.join(box, "checker"), 0o755)
                shutil.copy(testcases[codename].input,
                            os.path.join(box, "input.txt"))
                shutil.copy(testcases[codename].output,
                            os.path.join(box, "correct_output.txt"))
                with open(os.path.join(box, "user_output.txt"), "w") as f:
                    f.write(output)
                command = ["./checker", "input.txt", "correct_output.txt",
                           "user_output.txt"] + request.get("extra_args", [])
                with open(os.path.join(box, FileSandbox.stdout_file),
                          "wb") as out, \
                        open(os.path.join(box, FileSandbox.stderr_file),
                             "wb") as err:
                    status = subprocess.call(command, cwd=box, stdout=out,
                                             stderr=err)
                if status != 0:
                    outcomes.append({"status": status})
                    outcome, text = 0.0, [""]
                else:
                    outcome, text, _ = extract_outcome_and_text(
                        FileSandbox(box))
                    outcomes.append({"outcome": outcome, "text": text[0]})
            evaluations.append(Record(
                codename=codename, outcome=outcome, text=text,
                execution_time=None, execution_memory=None,
                dataset=dataset))
        submission = Record(task=Record(score_precision=2))
        submission_result = Record(evaluations=evaluations,
                                   submission=submission)
        submission_result.evaluated = lambda: True
        score = score_type.compute_score(submission_result)[0]
        result["submissions"][name] = {"outcomes": outcomes, "score": score}
    print(json.dumps(result, sort_keys=True))
    return 0


if __name__ == "__main__":
    sys.exit(main())
