"""The warm office's converter on its own, spoken to through its standard input as the program
speaks to it, with the real office: a conversion, a damaged document, and the end of input.

Usage: office_converter_test.py CONVERTER   (exits 77, skipped, without an office or its bridge)
"""
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

CONVERTER = sys.argv.pop(1) if len(sys.argv) > 1 else ""
OFFICE = shutil.which("soffice") or shutil.which("libreoffice")


def have_bridge():
    return subprocess.run([sys.executable, "-c", "import uno"], capture_output=True).returncode == 0


class Converter:
    """The converter started on an office with a profile folder of its own."""

    def __init__(self, work):
        self.profile = os.path.join(work, "profile")
        os.mkdir(self.profile)
        self.pipe = "tallowby-converter-test-%d" % os.getpid()
        self.proc = subprocess.Popen([sys.executable, CONVERTER, OFFICE, self.profile, self.pipe],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        self.sockets = []
        self.said = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for said in self.proc.stdout:
            self.said.put(said.rstrip("\n"))
        self.said.put(None)

    def line(self, limit=120):
        try:
            said = self.said.get(timeout=limit)
        except queue.Empty:
            raise AssertionError("the converter said nothing within %d s" % limit)
        if said is None:
            raise AssertionError("the converter ended")
        return said

    def wait_ready(self):
        while True:
            said = self.line()
            if said.startswith("socket "):
                self.sockets.append(said[len("socket "):])
                continue
            return said

    def convert(self, document, pdf, pdfa=False):
        self.proc.stdin.write("convert %d %s\t%s\n" % (1 if pdfa else 0, document, pdf))
        self.proc.stdin.flush()
        return self.line()

    def ranges(self, document, pairs):
        self.send("ranges 0 %s\t%s\n" % (document, "\t".join("%s\t%s" % pair for pair in pairs)))
        return self.line()

    def send(self, text):
        self.proc.stdin.write(text)
        self.proc.stdin.flush()

    def answer(self):
        return self.line()

    def end_input(self, limit=30):
        self.proc.stdin.close()
        try:
            return self.proc.wait(limit)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, 9)
            raise AssertionError("the converter did not end when its input closed")

    def kill(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, 9)
            self.proc.wait()


@unittest.skipUnless(CONVERTER and OFFICE and have_bridge(), "no office or no bridge to it")
class OfficeConverterTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="tallowby-converter-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.rtf = os.path.join(self.work, "letter.rtf")
        with open(self.rtf, "w", encoding="ascii") as f:
            f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Annual account of the guardian\\par}")
        # An OpenDocument text whose content is cut off: the office cannot read it.
        self.damaged = os.path.join(self.work, "damaged.odt")
        with zipfile.ZipFile(self.damaged, "w") as z:
            z.writestr("mimetype", "application/vnd.oasis.opendocument.text")
            z.writestr("content.xml", "<office:document-content")
        self.converter = Converter(self.work)
        self.addCleanup(self.converter.kill)
        self.assertEqual(self.converter.wait_ready(), "ready")

    def pdf(self, name):
        return os.path.join(self.work, name)

    def assert_pdf(self, path):
        with open(path, "rb") as f:
            self.assertEqual(f.read(5), b"%PDF-")

    def test_converts_a_document_and_a_pdfa(self):
        self.assertEqual(self.converter.convert(self.rtf, self.pdf("plain.pdf")), "ok")
        self.assert_pdf(self.pdf("plain.pdf"))
        self.assertEqual(self.converter.convert(self.rtf, self.pdf("archive.pdf"), pdfa=True), "ok")
        self.assert_pdf(self.pdf("archive.pdf"))
        with open(self.pdf("archive.pdf"), "rb") as f:
            self.assertIn(b"pdfaid:part", f.read())  # PDF/A names its part in its metadata

    def test_a_damaged_document_fails_and_the_next_one_converts(self):
        said = self.converter.convert(self.damaged, self.pdf("damaged.pdf"))
        self.assertTrue(said.startswith("fail "), said)
        self.assertFalse(os.path.exists(self.pdf("damaged.pdf")))
        self.assertEqual(self.converter.convert(self.rtf, self.pdf("after.pdf")), "ok")
        self.assert_pdf(self.pdf("after.pdf"))

    def test_parts_of_one_document_become_pdfs_of_their_pages(self):
        three = os.path.join(self.work, "three.rtf")
        with open(three, "w", encoding="ascii") as f:
            f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Inventory\\page Account sheet 1\\page"
                    " Account sheet 2\\par}")
        said = self.converter.ranges(three, [(self.pdf("inventory.pdf"), "1-1"), (self.pdf("account.pdf"), "2-3")])
        self.assertEqual(said, "ok")
        self.assertEqual(self.pages(self.pdf("inventory.pdf")), 1)
        self.assertEqual(self.pages(self.pdf("account.pdf")), 2)

    def test_a_ranges_request_without_a_range_fails_and_the_next_one_converts(self):
        for fields in ([self.pdf("x.pdf"), "2-1"], [self.pdf("x.pdf"), "one"], [self.pdf("x.pdf")]):
            self.converter.send("ranges 0 %s\t%s\n" % (self.rtf, "\t".join(fields)))
            said = self.converter.answer()
            self.assertTrue(said.startswith("fail "), said)
        self.assertFalse(os.path.exists(self.pdf("x.pdf")))
        self.assertEqual(self.converter.convert(self.rtf, self.pdf("after.pdf")), "ok")

    def pages(self, path):
        with open(path, "rb") as f:
            return len(re.findall(rb"/Type\s*/Page[^s]", f.read()))

    def test_end_of_input_ends_the_office_and_leaves_nothing(self):
        self.assertTrue(self.converter.sockets, "the office's pipe sockets are named")
        self.assertEqual(self.converter.end_input(), 0)
        self.assertFalse(os.path.exists(self.converter.profile))
        for socket in self.converter.sockets:
            self.assertFalse(os.path.exists(socket), socket)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and self.office_running():
            time.sleep(0.1)
        self.assertFalse(self.office_running())

    def office_running(self):
        """An office process still using this test's profile."""
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    if self.converter.profile.encode() in f.read():
                        return True
            except OSError:
                continue
        return False


if __name__ == "__main__":
    result = unittest.main(exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(77 if result.skipped and not result.testsRun - len(result.skipped) else 0)
