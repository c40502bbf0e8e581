#!/usr/bin/env python3
"""Checks of the installed Tamberlink folder (packaging/), one per CTest test:

  check_install.py tree BUILD_DIR SOURCE_DIR       what `cmake --install` puts where
  check_install.py start BUILD_DIR                 the installed program, headless, keeps its
                                                   settings file beside itself
  check_install.py validate BUILD_DIR              the desktop's validators on the launcher
                                                   and the AppStream data
  check_install.py launcher BUILD_DIR SOURCE_DIR   scripts/install-desktop and --uninstall
  check_install.py package BUILD_DIR               the .tar.gz of CPack against the install

Each installs into a temporary folder of its own, whose path holds a space. Exits 77 when a
tool it needs is missing."""

import os
import pathlib
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tarfile
import tempfile
import time
import xml.etree.ElementTree as ElementTree

ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
SKIP = 77
failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}")


def need(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            print(f"SKIP: {tool} is not installed")
            sys.exit(SKIP)


def run(command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs)


def install(build, prefix):
    """`cmake --install` into prefix; returns the Tamberlink folder and the app id, which is
    the name of the folder's one launcher."""
    run(["cmake", "--install", str(build), "--prefix", str(prefix)])
    folder = prefix / "Tamberlink"
    launchers = sorted((folder / "share" / "applications").glob("*.desktop"))
    if len(launchers) != 1:
        raise SystemExit(f"FAIL: expected one launcher, found {[p.name for p in launchers]}")
    return folder, launchers[0].stem


def files_under(root):
    """Every file and folder below root, as relative paths; folders end in "/"."""
    result = set()
    for path in root.rglob("*"):
        relative = path.relative_to(root).as_posix()
        result.add(relative + "/" if path.is_dir() and not path.is_symlink() else relative)
    return result


def desktop_entry(text):
    """The [Desktop Entry] group's keys as written (values not unescaped)."""
    keys = {}
    group = None
    for line in text.splitlines():
        if line.startswith("[") and line.endswith("]"):
            group = line[1:-1]
        elif group == "Desktop Entry" and "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            keys[key.strip()] = value.strip()
    return keys


def unescape_string(value):
    """A string value as the desktop entry format reads it: \\s \\n \\t \\r \\\\."""
    out = []
    chars = iter(value)
    for c in chars:
        if c == "\\":
            nxt = next(chars, "")
            out.append({"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(nxt, "\\" + nxt))
        else:
            out.append(c)
    return "".join(out)


def exec_arguments(value):
    """The arguments of an Exec value as a launcher runs it: the string's escapes, then the
    quoting (double quotes; \\" \\` \\$ \\\\ inside), then "%%" for "%". The field code %F (the
    files the desktop passes) stands alone as the argument "%F"; other field codes are an error
    here, since Tamberlink takes paths only."""
    text = unescape_string(value)
    arguments = []
    i = 0
    while i < len(text):
        if text[i] == " ":
            i += 1
            continue
        arg = []
        if text[i] == '"':
            i += 1
            while True:
                if i >= len(text):
                    raise ValueError(f"unterminated quote in {value!r}")
                c = text[i]
                if c == "\\" and i + 1 < len(text) and text[i + 1] in '"`$\\':
                    arg.append(text[i + 1])
                    i += 2
                elif c == '"':
                    i += 1
                    break
                elif c in "`$\\":
                    raise ValueError(f"unescaped {c!r} inside quotes in {value!r}")
                else:
                    arg.append(c)
                    i += 1
        else:
            while i < len(text) and text[i] != " ":
                if text[i] in '"\'\\><~|&;$*?#()`':
                    raise ValueError(f"reserved {text[i]!r} outside quotes in {value!r}")
                arg.append(text[i])
                i += 1
        word = "".join(arg)
        if word == "%F":
            arguments.append(word)
            continue
        plain = []
        j = 0
        while j < len(word):
            if word[j] == "%":
                if word[j + 1:j + 2] != "%":
                    raise ValueError(f"field code {word[j:j + 2]!r} in {value!r}")
                plain.append("%")
                j += 2
            else:
                plain.append(word[j])
                j += 1
        arguments.append("".join(plain))
    return arguments


def png_header(path):
    """(width, height, colour type) of a PNG, or None for a file that is not one."""
    data = path.read_bytes()[:29]
    if len(data) < 29 or data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    width, height = struct.unpack(">II", data[16:24])
    return width, height, data[25]


def expected_files(app_id):
    files = {
        "Tamberlink/",
        "Tamberlink/Tamberlink",
        "Tamberlink/install-desktop",
        "Tamberlink/share/",
        "Tamberlink/share/applications/",
        f"Tamberlink/share/applications/{app_id}.desktop",
        "Tamberlink/share/metainfo/",
        f"Tamberlink/share/metainfo/{app_id}.metainfo.xml",
        "Tamberlink/share/icons/",
        "Tamberlink/share/icons/hicolor/",
        "Tamberlink/share/icons/hicolor/scalable/",
        "Tamberlink/share/icons/hicolor/scalable/apps/",
        f"Tamberlink/share/icons/hicolor/scalable/apps/{app_id}.svg",
    }
    for size in ICON_SIZES:
        files |= {f"Tamberlink/share/icons/hicolor/{size}x{size}/",
                  f"Tamberlink/share/icons/hicolor/{size}x{size}/apps/",
                  f"Tamberlink/share/icons/hicolor/{size}x{size}/apps/{app_id}.png"}
    return files


def check_tree(build, source, temp):
    prefix = temp / "my prefix"
    folder, app_id = install(build, prefix)

    found = files_under(prefix)
    expected = expected_files(app_id)
    for path in sorted(expected - found):
        fail(f"not installed: {path}")
    for path in sorted(found - expected):
        fail(f"installed but not expected: {path}")

    for name in ["Tamberlink", "install-desktop"]:
        if not os.access(folder / name, os.X_OK):
            fail(f"{name} is not executable")
    if not folder.stat().st_mode & stat.S_IWUSR:
        fail("the program's folder is not writable by its owner")
    if (folder / "Tamberlink").read_bytes()[:4] != b"\x7fELF":
        fail("Tamberlink is not an executable program")

    # Every size rendered at its size, with a transparent background.
    for size in ICON_SIZES:
        png = folder / f"share/icons/hicolor/{size}x{size}/apps/{app_id}.png"
        if not png.exists():
            continue
        header = png_header(png)
        if header is None:
            fail(f"{png.name} at {size}: not a PNG")
        elif header[:2] != (size, size):
            fail(f"icon of {size}x{size} is {header[0]}x{header[1]}")
        elif header[2] != 6:
            fail(f"icon of {size}x{size} has no alpha channel (colour type {header[2]})")
    svg = folder / f"share/icons/hicolor/scalable/apps/{app_id}.svg"
    if svg.exists() and svg.read_bytes() != (source / "app/window/resources/tamberlink.svg").read_bytes():
        fail("the scalable icon is not the window icon's artwork")

    # The launcher, the icons and the AppStream component name each other by one id.
    entry = desktop_entry((folder / f"share/applications/{app_id}.desktop").read_text())
    if entry.get("Icon") != app_id:
        fail(f"the launcher's Icon is {entry.get('Icon')!r}, the icons are named {app_id!r}")
    arguments = exec_arguments(entry.get("Exec", ""))
    if len(arguments) != 2 or not (folder / arguments[0]).is_file() or arguments[1] != "%F":
        fail(f"the launcher's Exec {entry.get('Exec')!r} does not name the program in its folder "
             "with the files passed to it (%F)")
    # Offered in every file manager's Open With, but the default opener of no file type: a
    # claim on folders would make a double click on one open it here.
    if "MimeType" in entry:
        fail("the launcher claims file types: it would become a default opener")
    metainfo = ElementTree.parse(folder / f"share/metainfo/{app_id}.metainfo.xml").getroot()
    if metainfo.findtext("id") != app_id:
        fail(f"the AppStream id is {metainfo.findtext('id')!r}, the launcher is {app_id!r}")
    launchable = metainfo.find("launchable[@type='desktop-id']")
    if launchable is None or launchable.text != f"{app_id}.desktop":
        fail("the AppStream component does not launch the installed launcher")
    if metainfo.findtext("name") != entry.get("Name"):
        fail(f"names differ: AppStream {metainfo.findtext('name')!r}, launcher {entry.get('Name')!r}")


def catches_sigterm(pid):
    """Whether the process has its SIGTERM handler, which it sets just before showing its
    window."""
    try:
        status = pathlib.Path(f"/proc/{pid}/status").read_text()
    except OSError:
        return False
    for line in status.splitlines():
        if line.startswith("SigCgt:"):
            return bool(int(line.split()[1], 16) >> (15 - 1) & 1)
    return False


def check_start(build, temp):
    """The installed program, started headless by its path from another current folder and
    ended by SIGTERM as at shutdown, closes its window and so saves its placement to
    Tamberlink.ini beside the installed executable."""
    folder, _ = install(build, temp / "my prefix")
    elsewhere = temp / "elsewhere"
    home = temp / "home"
    elsewhere.mkdir()
    home.mkdir()
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=str(home),
               XDG_CONFIG_HOME=str(home / ".config"))
    program = subprocess.Popen([str(folder / "Tamberlink")], cwd=elsewhere, env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        deadline = time.monotonic() + 30
        while not catches_sigterm(program.pid):
            if program.poll() is not None or time.monotonic() > deadline:
                fail(f"the installed program did not come up (exit {program.poll()})")
                return
            time.sleep(0.1)
        program.send_signal(signal.SIGTERM)
        output, _ = program.communicate(timeout=30)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    if program.returncode != 0:
        fail(f"ended by SIGTERM with exit status {program.returncode}: {output}")
    ini = folder / "Tamberlink.ini"
    if not ini.is_file() or "[winpos]" not in ini.read_text(errors="replace").lower():
        fail("no window placement saved to Tamberlink.ini beside the installed program")
    stray = [p for p in list(elsewhere.rglob("*")) + list(home.rglob("Tamberlink*"))]
    if stray:
        fail(f"written outside the program's folder: {stray}")


def check_validate(build, temp):
    need("desktop-file-validate", "appstreamcli")
    folder, app_id = install(build, temp / "my prefix")
    launcher = folder / f"share/applications/{app_id}.desktop"
    # desktop-file-validate ends with 0 after warnings and hints: any output is a finding.
    result = subprocess.run(["desktop-file-validate", str(launcher)], capture_output=True, text=True)
    if result.returncode != 0 or result.stdout.strip() or result.stderr.strip():
        fail(f"desktop-file-validate: {result.stdout}{result.stderr}")
    metainfo = folder / f"share/metainfo/{app_id}.metainfo.xml"
    result = subprocess.run(["appstreamcli", "validate", "--no-net", "--no-color", str(metainfo)],
                            capture_output=True, text=True)
    # Infos are advice; warnings and errors fail the validation.
    if result.returncode != 0:
        fail(f"appstreamcli validate: {result.stdout}{result.stderr}")


# Folders the installed tree is moved to before install-desktop runs: each character that the
# launcher's Exec must quote or escape.
FOLDER_NAMES = [
    ("plain", "Tamberlink"),
    ("space", "My Programs/Tamberlink"),
    ("percent", "100%/Tamberlink %f"),
    ("quotes and shell", "it's \"here\" $HOME `id`/Tamberlink"),
    ("backslash", "back\\slash\\s/Tamberlink"),
    ("not ASCII", "Programme \u00e9t\u00e9/Tamberlink"),
]


def check_launcher(data, folder, app_id, label):
    """The launcher and icons that install-desktop wrote to data for the program in folder."""
    launcher = data / "applications" / f"{app_id}.desktop"
    if not launcher.is_file():
        fail(f"{label}: no launcher in {data}")
        return
    result = subprocess.run(["desktop-file-validate", str(launcher)], capture_output=True, text=True)
    if result.returncode != 0 or result.stdout.strip():
        fail(f"{label}: desktop-file-validate: {result.stdout}{result.stderr}")
    written = desktop_entry(launcher.read_text())
    try:
        arguments = exec_arguments(written.get("Exec", ""))
    except ValueError as error:
        fail(f"{label}: {error}")
        arguments = None
    program = str(folder / "Tamberlink")
    if arguments is not None and arguments != [program, "%F"]:
        fail(f"{label}: Exec runs {arguments}, not [{program!r}, '%F']")
    if unescape_string(written.get("TryExec", "")) != program:
        fail(f"{label}: TryExec is {written.get('TryExec')!r}")
    original = desktop_entry((folder / f"share/applications/{app_id}.desktop").read_text())
    for key in sorted(set(original) | set(written)):
        if key not in ("Exec", "TryExec") and original.get(key) != written.get(key):
            fail(f"{label}: {key} changed from {original.get(key)!r} to {written.get(key)!r}")
    icons = sorted(p.relative_to(folder / "share/icons").as_posix()
                   for p in (folder / "share/icons").rglob("*.*"))
    for icon in icons:
        copy = data / "icons" / icon
        if not copy.is_file() or copy.read_bytes() != (folder / "share/icons" / icon).read_bytes():
            fail(f"{label}: icon {icon} not copied to {data}")


def check_install_desktop(build, source, temp):
    need("desktop-file-validate")
    installed, app_id = install(build, temp / "my prefix")
    script = source / "scripts/install-desktop"
    home = temp / "home"
    data = temp / "data home"
    home.mkdir()
    base_env = dict(os.environ, HOME=str(home))
    base_env.pop("XDG_DATA_HOME", None)
    env = dict(base_env, XDG_DATA_HOME=str(data))

    # Another program's launcher and icon in the same folders, which --uninstall leaves alone.
    other_launcher = data / "applications/other.desktop"
    other_icon = data / "icons/hicolor/48x48/apps/other.png"
    for path in [other_launcher, other_icon]:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("other")

    # Moved from folder to folder, each run replaces the launcher with one for the new place.
    for label, name in FOLDER_NAMES:
        folder = temp / "moved" / name
        folder.parent.mkdir(parents=True, exist_ok=True)
        shutil.copytree(installed, folder, symlinks=True)
        before = files_under(folder)
        result = subprocess.run([str(script), str(folder)], env=env, capture_output=True, text=True)
        if result.returncode != 0:
            fail(f"{label}: install-desktop failed: {result.stderr}")
            continue
        check_launcher(data, folder, app_id, label)
        if files_under(folder) != before:
            fail(f"{label}: install-desktop changed the program's folder")
        leftovers = [p.name for p in (data / "applications").iterdir()
                     if p.name not in (f"{app_id}.desktop", "other.desktop")]
        if leftovers:
            fail(f"{label}: left in the launchers' folder: {leftovers}")

    # The copy inside the folder takes its own folder; the data folder follows the rules of
    # XDG_DATA_HOME: unset, empty or relative means ~/.local/share.
    for label, value in [("unset", None), ("empty", ""), ("relative", "relative/share")]:
        run_env = dict(base_env)
        if value is not None:
            run_env["XDG_DATA_HOME"] = value
        result = subprocess.run([str(installed / "install-desktop")], env=run_env, cwd=temp,
                                capture_output=True, text=True)
        if result.returncode != 0:
            fail(f"XDG_DATA_HOME {label}: install-desktop failed: {result.stderr}")
            continue
        check_launcher(home / ".local/share", installed, app_id, f"XDG_DATA_HOME {label}")
        if (temp / "relative").exists():
            fail(f"XDG_DATA_HOME {label}: wrote below the current folder")
        shutil.rmtree(home / ".local", ignore_errors=True)

    # --uninstall removes exactly what install-desktop added.
    result = subprocess.run([str(script), "--uninstall", str(installed)], env=env,
                            capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"--uninstall failed: {result.stderr}")
    remaining = sorted(p.relative_to(data).as_posix() for p in data.rglob("*") if p.is_file())
    if remaining != ["applications/other.desktop", "icons/hicolor/48x48/apps/other.png"]:
        fail(f"after --uninstall the data folder holds {remaining}")
    if not (installed / "Tamberlink").is_file():
        fail("--uninstall touched the program's folder")

    # A folder without the program is refused and nothing is written.
    empty = temp / "not installed"
    (empty / "share/applications").mkdir(parents=True)
    (empty / "share/applications" / f"{app_id}.desktop").write_text("[Desktop Entry]\n")
    clean = temp / "clean data"
    result = subprocess.run([str(script), str(empty)], env=dict(base_env, XDG_DATA_HOME=str(clean)),
                            capture_output=True, text=True)
    if result.returncode == 0 or clean.exists():
        fail("install-desktop accepted a folder without the program")


def check_package(build, temp):
    need("cpack", "tar")
    _, _ = install(build, temp / "my prefix")
    installed = files_under(temp / "my prefix")
    packages = temp / "packages"
    run(["cpack", "-G", "TGZ", "--config", str(build / "CPackConfig.cmake"), "-B", str(packages)])
    archives = sorted(packages.glob("*.tar.gz"))
    if len(archives) != 1:
        raise SystemExit(f"FAIL: expected one .tar.gz, found {[p.name for p in archives]}")
    with tarfile.open(archives[0]) as archive:
        tops = {member.name.split("/", 1)[0] for member in archive.getmembers()}
    if tops != {"Tamberlink"}:
        fail(f"the archive does not unpack to the one folder Tamberlink: {sorted(tops)}")
    unpacked = temp / "unpacked here"
    unpacked.mkdir()
    run(["tar", "-xzf", str(archives[0]), "-C", str(unpacked)])
    found = files_under(unpacked)
    for path in sorted(installed - found):
        fail(f"installed but not in the package: {path}")
    for path in sorted(found - installed):
        fail(f"in the package but not installed: {path}")
    for path in sorted(installed & found):
        a = (temp / "my prefix" / path).stat().st_mode & 0o777
        b = (unpacked / path).stat().st_mode & 0o777
        if a != b:
            fail(f"{path}: mode {b:o} in the package, {a:o} installed")
    packed = unpacked / "Tamberlink/Tamberlink"
    if packed.is_file() and packed.read_bytes()[:4] != b"\x7fELF":
        fail("the packed Tamberlink is not an executable program")


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    check, build = sys.argv[1], pathlib.Path(sys.argv[2]).resolve()
    source = pathlib.Path(sys.argv[3]).resolve() if len(sys.argv) > 3 else None
    need("cmake")
    with tempfile.TemporaryDirectory(prefix="tamberlink-install-") as name:
        temp = pathlib.Path(name)
        if check == "tree":
            check_tree(build, source, temp)
        elif check == "start":
            check_start(build, temp)
        elif check == "validate":
            check_validate(build, temp)
        elif check == "launcher":
            check_install_desktop(build, source, temp)
        elif check == "package":
            check_package(build, temp)
        else:
            raise SystemExit(f"unknown check {check}")
    if failures:
        print(f"0 passed, 1 failed ({len(failures)} findings)")
        sys.exit(1)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
