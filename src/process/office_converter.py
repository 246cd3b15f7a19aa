# The warm office's converter: starts the office on a pipe of its own, connects, answers
# "ready", then one line per request: "convert PDFA DOCUMENT<TAB>PDF" -> "ok" or "fail REASON",
# or "ranges PDFA DOCUMENT<TAB>PDF<TAB>PAGES[<TAB>PDF<TAB>PAGES...]" (PAGES as "3-5"): the document
# read once and each page range written as a PDF of its own (a set saved one file per form) ->
# "ok" or "fail REASON".
# It ends the office and removes the profile when its input closes (the program that started
# it ended, however it ended), when it is told to end, and when anything goes wrong; the office
# dies with it (parent-death signal).
#
# Usage: office_converter.py OFFICE PROFILE PIPE
import os, sys, signal, subprocess, time, shutil, ctypes, urllib.parse
office, profile, pipe = sys.argv[1], sys.argv[2], sys.argv[3]
proc = None
def finish(*_):
    global proc
    if proc is not None:
        try:
            proc.terminate(); proc.wait(3)
        except Exception:
            try:
                proc.kill(); proc.wait(3)
            except Exception:
                pass
        proc = None
    shutil.rmtree(profile, ignore_errors=True)
    for path in globals().get("sockets", []):
        try:
            os.remove(path)
        except OSError:
            pass
    for folder in {"/tmp", os.environ.get("TMPDIR") or "/tmp"}:
        try:
            os.remove(os.path.join(folder, "OSL_PIPE_%d_%s" % (os.getuid(), pipe)))
        except OSError:
            pass
    os._exit(0)
signal.signal(signal.SIGTERM, finish)
signal.signal(signal.SIGHUP, finish)
signal.signal(signal.SIGINT, finish)
def die_with_me():
    try:
        ctypes.CDLL(None).prctl(1, 9)
    except Exception:
        pass
def say(text):
    sys.stdout.write(text + "\n"); sys.stdout.flush()
binary = office
real = os.path.realpath(office)
if os.path.basename(real) == "soffice" and os.access(real + ".bin", os.X_OK):
    binary = real + ".bin"
# The office's own temporary files go into the profile folder, removed with it.
office_env = dict(os.environ)
office_env["TMPDIR"] = os.path.join(profile, "tmp")
os.makedirs(office_env["TMPDIR"], exist_ok=True)
def start():
    return subprocess.Popen([binary, "-env:UserInstallation=file://" + urllib.parse.quote(profile),
        "--headless", "--invisible", "--norestore", "--nologo", "--nodefault", "--nolockcheck",
        "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=die_with_me, env=office_env)
try:
    import uno
    from com.sun.star.beans import PropertyValue
except Exception as e:
    say("fail no UNO bridge: %s" % e); finish()
proc = start()
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
ctx = None
while ctx is None:
    code = proc.poll()
    if code == 81:
        proc = start()
    elif code is not None:
        say("fail the office ended with status %d" % code); finish()
    try:
        ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
    except Exception:
        time.sleep(0.05)
desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
# The office's own pipe sockets (the pipe above and its single-instance pipe): an office that
# is ended leaves them in /tmp, so they are named to the caller and removed at the end.
sockets = []
try:
    inodes = set()
    for fd in os.listdir("/proc/%d/fd" % proc.pid):
        try:
            link = os.readlink("/proc/%d/fd/%s" % (proc.pid, fd))
        except OSError:
            continue
        if link.startswith("socket:["):
            inodes.add(link[8:-1])
    with open("/proc/net/unix") as table:
        for line in table.read().splitlines()[1:]:
            parts = line.split()
            if len(parts) >= 8 and parts[6] in inodes and "/OSL_PIPE_" in parts[7] and parts[7] not in sockets:
                sockets.append(parts[7])
except Exception:
    pass
for path in sockets:
    say("socket " + path)
def prop(name, value):
    p = PropertyValue(); p.Name = name; p.Value = value; return p
say("ready")
def export(doc, pdfa, dst, pages=None):
    # Tagged, with bookmarks, PDF/UA; PDF/A-2b on request (as PdfFilterOptions).
    data = [prop("UseTaggedPDF", True), prop("ExportBookmarks", True), prop("PDFUACompliance", True)]
    if pdfa == "1":
        data.append(prop("SelectPdfVersion", 2))
    if pages:
        data.append(prop("PageRange", pages))
    args = (prop("FilterName", "writer_pdf_Export"),
            prop("FilterData", uno.Any("[]com.sun.star.beans.PropertyValue", tuple(data))))
    uno.invoke(doc, "storeToURL", (uno.systemPathToFileUrl(dst), args))
def request(line):
    """The parts of a request line: (pdfa, document, [(pdf, pages)]); None when it is none."""
    if line.startswith("convert "):
        pdfa, paths = line[8:].split(" ", 1)
        src, dst = paths.split("\t", 1)
        return pdfa, src, [(dst, None)]
    if line.startswith("ranges "):
        pdfa, paths = line[7:].split(" ", 1)
        fields = paths.split("\t")
        if len(fields) < 3 or len(fields) % 2 == 0:
            raise ValueError("a ranges request names a document and pairs of a PDF and its pages")
        pairs = [(fields[k], fields[k + 1]) for k in range(1, len(fields), 2)]
        for _, pages in pairs:
            first, _, last = pages.partition("-")
            if not first.isdigit() or not (last or first).isdigit() or int(first) < 1 or int(last or first) < int(first):
                raise ValueError("pages %r are no range" % pages)
        return pdfa, fields[0], pairs
    return None
for line in sys.stdin:
    line = line.rstrip("\n")
    try:
        asked = request(line)
    except ValueError as e:
        say("fail " + str(e)); continue
    if asked is None:
        break
    pdfa, src, outputs = asked
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(src), "_blank", 0,
                                           (prop("Hidden", True), prop("ReadOnly", True)))
        if doc is None:
            say("fail the document could not be read"); continue
        try:
            for dst, pages in outputs:
                export(doc, pdfa, dst, pages)
        finally:
            doc.close(True)
        say("ok")
    except Exception as e:
        say("fail " + str(e).replace("\n", " ")); finish()
finish()
