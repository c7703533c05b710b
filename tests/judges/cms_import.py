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
output is judged by the task's checker through CMS's own checker step
(cms/grading/steps/trusted.py: the files it puts in the sandbox, the
command it builds, with the extra arguments BatchAndOutput adds, its
reading of the checker's exit and first lines), the sandbox's execution
replaced by a plain process; each submission is then scored by the task's
score type.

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

    # The limits CMS gives trusted programs such as a checker.
    config = Config()
    config.sandbox = Config()
    config.sandbox.trusted_sandbox_max_processes = 1000
    config.sandbox.trusted_sandbox_max_time_s = 20
    config.sandbox.trusted_sandbox_max_memory_kib = 4 * 1024 * 1024

    stand_in("cms", os.path.join(cms_dir, "cms"),
             TOKEN_MODE_DISABLED="disabled", TOKEN_MODE_FINITE="finite",
             TOKEN_MODE_INFINITE="infinite", FEEDBACK_LEVEL_FULL="full",
             FEEDBACK_LEVEL_RESTRICTED="restricted",
             FEEDBACK_LEVEL_OI_RESTRICTED="oi_restricted",
             config=config, rmtree=shutil.rmtree, plugin_list=plugin_list)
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


def plain_sandbox_class():
    """CMS's Sandbox with its execution as a plain process in a directory."""
    from cms.grading.Sandbox import Sandbox

    class PlainSandbox(Sandbox):
        def __init__(self, root):
            self.root = root
            self.stdout_file = None
            self.stderr_file = None
            self.preserve_env = False
            self.status = None

        def get_root_path(self):
            return self.root

        def relative_path(self, path):
            return os.path.join(self.root, path)

        def file_exists(self, path):
            return os.path.exists(self.relative_path(path))

        def create_file_from_storage(self, path, digest, file_cacher,
                                     executable=False):
            shutil.copy(digest, self.relative_path(path))
            if executable:
                os.chmod(self.relative_path(path), 0o755)

        def get_file_text(self, path, trunc_len=None):
            return open(self.relative_path(path), "rt", encoding="utf-8")

        def get_file_to_string(self, path, maxlen=1024):
            with open(self.relative_path(path), "rb") as f:
                return f.read(maxlen)

        def execute_without_std(self, command, wait=False):
            with open(self.relative_path(self.stdout_file), "wb") as out, \
                    open(self.relative_path(self.stderr_file), "wb") as err:
                self.status = subprocess.call(command, cwd=self.root,
                                              stdout=out, stderr=err,
                                              stdin=subprocess.DEVNULL)
            return True

        def get_exit_status(self):
            if self.status == 0:
                return Sandbox.EXIT_OK
            return Sandbox.EXIT_SIGNAL if self.status < 0 else \
                Sandbox.EXIT_NONZERO_RETURN

        def get_killing_signal(self):
            return -self.status

        def get_execution_time(self):
            return 0.0

        def get_execution_wall_clock_time(self):
            return 0.0

        def get_memory_used(self):
            return 0

    return PlainSandbox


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
    from cms.grading.steps.trusted import checker_step
    PlainSandbox = plain_sandbox_class()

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
                # The contestant's output is in the sandbox already, as the
                # Batch task type leaves it.
                with open(os.path.join(box, "output.txt"), "w") as f:
                    f.write(output)
                success, outcome, text, _ = checker_step(
                    PlainSandbox(box), FileCacher(), checker,
                    testcases[codename].input, testcases[codename].output,
                    "output.txt", request.get("extra_args"))
            if not success:
                outcomes.append({"failed": True})
                outcome, text = 0.0, [""]
            else:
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
