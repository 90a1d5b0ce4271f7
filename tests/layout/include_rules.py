#!/usr/bin/env python3
"""The rooms of src/ and which may include which.

The model of the books (books/) stands on text/ alone; the files, the
commands, the import, the exports and the history stand on the model and
never on a screen's folder; only the program's main takes the command
line. A header that crosses a line here is a dependency the CMake targets
would hide until a screen's change broke a command.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".") / "src"
screens = {"console", "ledgers", "quicksi", "month", "reports", "shell"}
# Folder -> the folders of src/ it may include (its own always).
allowed = {
    "text": set(),
    "books": {"text"},
    "history": {"text", "books"},
    "datafiles": {"text", "books", "history"},
    "command": {"text", "books", "history", "datafiles"},
    "import": {"text", "books", "history", "datafiles", "command"},
    "export": {"text", "books", "history", "datafiles", "command"},
    "history_commands": {"text", "books", "history", "datafiles", "command"},
    "ofx": {"text", "books", "history", "datafiles", "command", "import"},
}
include = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)

faults = []
for path in sorted(root.rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    folder = path.relative_to(root).parts[0]
    for used in include.findall(path.read_text(encoding="utf-8")):
        if used == folder:
            continue
        if folder in allowed and used not in allowed[folder]:
            faults.append(f"{path.relative_to(root)} includes {used}/")
        elif used == "cli" and path.relative_to(root).as_posix() != "shell/main.cpp":
            faults.append(f"{path.relative_to(root)} includes cli/ (only shell/main.cpp may)")
        elif folder == "console" and used in screens | {"datafiles", "command"}:
            faults.append(f"{path.relative_to(root)} includes {used}/ (the console knows no screen or file)")
        elif folder == "cli" and used in screens - {"reports"}:
            faults.append(f"{path.relative_to(root)} includes {used}/ (cli takes only the printed reports)")

if faults:
    print("\n".join(faults))
    sys.exit(1)
print(f"include rules hold over {sum(1 for _ in root.rglob('*.[ch]*'))} files")
