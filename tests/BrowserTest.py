#!/usr/bin/env python3
"""The page in a real browser: Debian's Chromium, headless, driven through
chromedriver by Debian's python3-selenium.

RunTest compares the page's run() with the Linux build on the same command
lines and files: exit status, standard output, standard error and every file
of the folder afterwards, byte for byte, but for PNGs: the page compresses
with another deflate, so theirs must hold the same chunks and, inflated, the
same pixels. PageTest uses the page's own controls as a person would. A group
that has nothing to work on exits with status 77 (skipped).

    BrowserTest.py --page build-web/lystrel.html --native build/lystrel
                   --example examples/hello.amos --banks-example examples/banks.amos
                   [--corpus DIR] [--notice FILE]... RunTest|PageTest
"""
import argparse
import base64
import os
import pathlib
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

SKIPPED = 77
TABLE = 'table.bin'

SWITCH_SETS = [
    [],
    ['/r'],
    ['/l'],
    ['/b'],
    ['/r', '/l'],
    ['/s'],
    ['/d'],
    ['/v', '/l'],
    ['/t=' + TABLE],
    ['/t=' + TABLE, '/r', '/l', '/v'],
    ['/u'],
    ['/u', '/r', '/l', '/v'],
    ['/o'],
    ['/o', '/u', '/l', '/v'],
    ['/p'],
    ['/p', '/r', '/l', '/v'],
    ['/p', '/t=' + TABLE],
    ['/o', '/p'],
    ['/x'],
    ['/x', '/v', '/u'],
    ['/o', '/x'],
    ['/e'],
    ['/e', '/u', '/x', '/b'],
    ['/o', '/e'],
]

options = None


def token_table():
    """A file holding AMOS's token table as the program finds it: the stored
    "resume next" of code 0xE0, and names for a few codes at their distances
    from it (lower case, bit 7 on the last letter). Codes it leaves out show
    as unknown tokens."""
    base = 0x100
    names = {0x00E0: 'resume next', 0x0476: 'print', 0x0BAE: 'cls', 0x0490: 'input'}
    table = bytearray(b'\x00\x00\x03\xf3' + bytes(base + 0x0C00))
    for code, name in names.items():
        stored = name.encode('ascii')
        stored = stored[:-1] + bytes([stored[-1] | 0x80])
        at = base - 0xE0 + code
        table[at:at + len(stored)] = stored
    return bytes(table)


def amos_file(lines):
    """An AMOS program as the editor saves it, of lines that each hold the
    given token bytes: a tested header, the source's length, the line records."""
    source = b''
    for tokens in lines:
        source += struct.pack('>BB', (2 + len(tokens) + 2) // 2, 1) + tokens + b'\0\0'
    return b'AMOS Basic V1.34'.ljust(16, b'\0') + struct.pack('>I', len(source)) + source


def amos_program(lines):
    """An AMOS program of lines that each print one string (bytes)."""
    return amos_file([struct.pack('>HHBB', 0x0476, 0x0026, 0, len(text)) + text + b'\0' * (len(text) % 2) for text in lines])


PNG_SIGNATURE = b'\x89PNG\r\n\x1a\n'


def png_chunks(data):
    """A PNG's chunks as (type, data), each one's CRC checked."""
    assert data.startswith(PNG_SIGNATURE), 'no PNG signature'
    chunks, at = [], len(PNG_SIGNATURE)
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        assert len(body) == length, 'a %s chunk cut short' % kind
        assert struct.unpack('>I', data[at + 8 + length:at + 12 + length])[0] == zlib.crc32(kind + body), 'bad CRC in ' + repr(kind)
        chunks.append((kind, body))
        at += 12 + length
    return chunks


def png_image(data):
    """What a PNG shows, whichever deflate made it: its other chunks and its image data inflated."""
    chunks = png_chunks(data)
    return ([chunk for chunk in chunks if chunk[0] != b'IDAT'],
            zlib.decompress(b''.join(body for kind, body in chunks if kind == b'IDAT')))


def comparable(name, data):
    return png_image(data) if name.endswith('.png') else data


def quoted(word):
    """A word of the command line as the Linux program rebuilds it from its arguments."""
    return '"' + word + '"' if word == '' or ' ' in word else word


class Browser:
    """One headless Chromium for the whole run, with the page loaded from disk."""

    def __init__(self, page):
        self.profile = tempfile.TemporaryDirectory(prefix='lystrel-chromium-')
        self.downloads = pathlib.Path(self.profile.name) / 'downloads'
        self.downloads.mkdir()
        chrome = webdriver.ChromeOptions()
        chrome.binary_location = '/usr/bin/chromium'
        for flag in ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--user-data-dir=' + str(pathlib.Path(self.profile.name) / 'profile')]:
            chrome.add_argument(flag)
        # Chromium's sandbox refuses to run as root.
        if os.geteuid() == 0:
            chrome.add_argument('--no-sandbox')
        self.driver = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=chrome)
        self.driver.set_script_timeout(600)
        self.driver.execute_cdp_cmd('Browser.setDownloadBehavior',
                                    {'behavior': 'allow', 'downloadPath': str(self.downloads)})
        self.driver.get(pathlib.Path(page).resolve().as_uri())
        # The page's own controls are live once the converter is.
        started = self.driver.execute_async_script('''
            var done = arguments[arguments.length - 1];
            window.lystrelReady.then(function () { done(''); }, function (error) { done(String(error)); });''')
        if started:
            raise AssertionError('the page did not start: ' + started)

    def close(self):
        self.driver.quit()
        self.profile.cleanup()

    def run_all(self, cases):
        """run() for each (command line, {name: bytes}); the results with bytes as bytes."""
        wire = [{'line': line, 'files': {name: base64.b64encode(data).decode() for name, data in files.items()}}
                for line, files in cases]
        results = self.driver.execute_async_script('''
            var cases = arguments[0], done = arguments[arguments.length - 1];
            var bytes = function (text) { return Uint8Array.from(atob(text), function (c) { return c.charCodeAt(0); }); };
            var text = function (data) {
              var s = '';
              for (var i = 0; i < data.length; i += 0x8000)
                s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
              return btoa(s);
            };
            window.lystrelReady.then(function (lystrel) {
              done(cases.map(function (c) {
                var files = {};
                Object.keys(c.files).forEach(function (name) { files[name] = bytes(c.files[name]); });
                var r = lystrel.run(c.line, files);
                var out = {};
                Object.keys(r.files).forEach(function (name) { out[name] = text(r.files[name]); });
                return { status: r.status, stdout: btoa(r.stdout), stderr: btoa(r.stderr), files: out };
              }));
            });''', wire)
        return [{'status': r['status'],
                 'stdout': base64.b64decode(r['stdout']),
                 'stderr': base64.b64decode(r['stderr']),
                 'files': {name: base64.b64decode(data) for name, data in r['files'].items()}}
                for r in results]


def run_native(words, files):
    """The Linux build on the same arguments, in a fresh folder holding the files."""
    with tempfile.TemporaryDirectory(prefix='lystrel-native-') as folder:
        root = pathlib.Path(folder)
        for name, data in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_bytes(data)
        done = subprocess.run([options.native] + words, cwd=folder, capture_output=True, timeout=120)
        left = {str(path.relative_to(root)): path.read_bytes() for path in root.rglob('*') if path.is_file()}
        return {'status': done.returncode, 'stdout': done.stdout, 'stderr': done.stderr, 'files': left}


browser = None


def setUpModule():
    global browser
    browser = Browser(options.page)


def tearDownModule():
    browser.close()


class RunTest(unittest.TestCase):
    maxDiff = 2000
    compared = 0

    @classmethod
    def tearDownClass(cls):
        print('%d runs of the page compared with the Linux build' % cls.compared)

    def assertSameRuns(self, cases):
        """Each case is (words after the program's name, files); both builds must agree on all of it."""
        web = browser.run_all([(' '.join(quoted(w) for w in ['lystrel'] + words), files) for words, files in cases])
        for (words, files), got in zip(cases, web):
            with self.subTest(command=' '.join(words)):
                expected = run_native(words, files)
                RunTest.compared += 1
                # A table that was not found would make both agree on nothing in particular.
                if TABLE in files:
                    self.assertNotIn(b'Unable to find token table', expected['stdout'])
                self.assertEqual(got['status'], expected['status'])
                self.assertEqual(got['stdout'], expected['stdout'])
                self.assertEqual(got['stderr'], expected['stderr'])
                self.assertEqual(sorted(got['files']), sorted(expected['files']))
                for name in expected['files']:
                    self.assertEqual(comparable(name, got['files'][name]), comparable(name, expected['files'][name]), name)

    def test_small_cases(self):
        example = pathlib.Path(options.example).read_bytes()
        self.assertSameRuns([
            ([], {}),
            (['/l'], {}),
            (['/l', 'missing.amos'], {}),
            (['junk.amos'], {'junk.amos': b'hello'}),
            (['/d', 'game.amos'], {'game.amos': example}),
            (['/b', '/s', 'game.amos'], {'game.amos': example}),
            (['/v', '/t=game.amos', 'game.amos'], {'game.amos': example}),
            (['/l', 'my game.amos'], {'my game.amos': example}),
            (['game.txt'], {'game.txt': example}),
            # The listing's name is taken by a folder: the run ends with status 1.
            (['game.amos'], {'game.amos': example, 'game.txt/keep': b''}),
            (['/r', '*.amos'], {'a.amos': example, 'b.amos': b'AMOS', 'c.txt': b'x'}),
            (['/o', '/u', '*.amos'], {'a.amos': example, 'b.amos': b'AMOS', 'c.amos': example}),
            (['/o', 'missing.amos'], {}),
            (['/u', 'game.amos'], {'game.amos': amos_program([bytes(range(0x80, 0x100))])}),
            # Lystrel's own switches: every name taken, errors told, folder trees walked.
            (['--help'], {}),
            (['--version'], {}),
            (['/o', 'a.amos', 'missing.amos', 'C.AMOS'], {'a.amos': example, 'C.AMOS': example}),
            (['/o', '/r', '/l', 'a.amos'], {'a.amos': example}),
            (['/o', 'games'], {'games/a.amos': example}),
            (['/o', 'none/*.amos'], {}),
            (['/a', 'games'], {'games/a.amos': example, 'games/deeper/B.Amos': example, 'games/c.txt': b'x',
                               'games/d.amos': b'AMOS'}),
            (['/o', 'cut.amos'], {'cut.amos': example[:100]}),
            (['/u', '--', '-dash.amos'], {'-dash.amos': example}),
            # The editor's text beside the program, and refused with what changes it.
            (['/e', 'game.amos'], {'game.amos': example}),
            (['/e', '/r', 'game.amos'], {'game.amos': example}),
        ])

    def test_the_banks_example_and_its_loose_banks(self):
        example = pathlib.Path(options.banks_example).read_bytes()
        written = run_native(['/x', 'banks.amos'], {'banks.amos': example})['files']
        self.assertIn('banks.banks/1-sprites/sheet.png', written)
        self.assertIn('banks.banks/5-samples/01-ping.wav', written)
        loose = {name.split('/')[-1]: data for name, data in written.items() if name.endswith('.abk')}
        self.assertEqual(len(loose), 3)
        # The way back, the banks folder's bank files becoming the program's banks.
        back = dict({'banks.txt': written['banks.txt']}, **{'banks.banks/' + name: data for name, data in loose.items()})
        self.assertSameRuns([
            (['/x', 'banks.amos'], {'banks.amos': example}),
            (['/x', '/v', '/o', 'banks.amos'], {'banks.amos': example}),
            (['/x', '*.abk'], loose),
            (['/m', 'banks.txt'], back),
            (['/m', 'banks.txt'], {'banks.txt': written['banks.txt']}),
            (['/m', 'bad.txt'], {'bad.txt': b'Procedure NEVER_ENDS\r\n'}),
        ])

    def corpus(self):
        root = pathlib.Path(options.corpus or '')
        if not options.corpus or not root.is_dir():
            self.skipTest('no corpus of real AMOS programs at %s, so nothing was compared' % root)
        return {str(path.relative_to(root)): path.read_bytes() for path in sorted(root.rglob('*')) if path.is_file()}

    def test_corpus_programs_under_every_switch_set(self):
        programs = self.corpus()
        table = token_table()
        for switches in SWITCH_SETS:
            with self.subTest(switches=' '.join(switches)):
                self.assertSameRuns([(switches + [pathlib.PurePath(name).name],
                                      {pathlib.PurePath(name).name: data, TABLE: table})
                                     for name, data in programs.items()])

    def test_corpus_folder_by_wildcard_mask(self):
        programs = self.corpus()
        folders = sorted({str(pathlib.PurePath(name).parent) for name in programs},
                         key=lambda folder: -sum(str(pathlib.PurePath(n).parent) == folder for n in programs))
        mask = folders[0] + '/*.AMOS'
        self.assertSameRuns([(['/l', mask], programs), (['/r', '/t=' + TABLE, mask], dict(programs, **{TABLE: token_table()}))])


def choose(driver, *paths, chooser='programs'):
    """Chooses the files in one of the page's file choosers, as a person would."""
    chooser = driver.find_element(By.ID, chooser)
    chooser.clear()
    # ChromeDriver takes only canonical paths: no '..', as a configured folder may hold.
    chooser.send_keys('\n'.join(os.path.realpath(path) for path in paths))


def downloaded(name):
    """The file the browser saves under name, once it is whole."""
    saved = browser.downloads / name
    WebDriverWait(browser.driver, 60).until(lambda d: saved.is_file() and not list(browser.downloads.glob('*.crdownload')))
    return saved


def resource_bank(number, program_text):
    """A loose bank file holding one Resource bank with one interface
    program and neither images nor messages."""
    programs = struct.pack('>HIH', 1, 6, 0) + program_text + b'\0'
    programs += b'\0' * (len(programs) % 2)
    start = 2 + 8 * 3
    data = struct.pack('>H3I3I', 3, start, start, start, 0, 0, len(programs)) + programs
    return b'AmBk' + struct.pack('>HHI', number, 1, 0x80000000 | (8 + len(data))) + b'Resource' + data


# Where the page's parts stand, in CSS pixels from the top of the page.
TOP = 'return Math.round(arguments[0].getBoundingClientRect().top + window.scrollY);'


class PageTest(unittest.TestCase):
    def test_a_person_converts_the_example(self):
        example = pathlib.Path(options.example).resolve()
        expected = run_native(['/l', example.name], {example.name: example.read_bytes()})
        listing = expected['files'][example.stem + '.txt']
        driver = browser.driver
        wait = WebDriverWait(driver, 60)
        driver.find_element(By.ID, 'lineNumbers').click()
        choose(driver, example)
        wait.until(lambda d: [h.text for h in d.find_elements(By.CSS_SELECTOR, '#results h2')] == [example.name])
        view = driver.find_element(By.CSS_SELECTOR, '#results .listing')

        # What the page shows is the listing, line for line, coloured by kind.
        self.assertEqual(view.text.split('\n'), listing.decode('latin-1').split('\r\n')[:-1])
        def shown(kind):
            return [span.text for span in view.find_elements(By.CSS_SELECTOR, 'span.' + kind)]
        self.assertIn('Procedure', shown('keyword'))
        self.assertIn('Print', shown('keyword'))
        self.assertIn('GREET', shown('name'))
        self.assertIn('"Hello, world!"', shown('string'))
        self.assertIn('3.14', shown('number'))
        self.assertIn('Rem done', shown('comment'))
        self.assertEqual(shown('lineno')[0], '00001  ')
        for span in view.find_elements(By.CSS_SELECTOR, 'span.keyword'):
            self.assertNotEqual(span.value_of_css_property('color'), view.value_of_css_property('color'))

        # The download holds exactly the bytes the command line writes.
        driver.find_element(By.CSS_SELECTOR, '#results a.download').click()
        saved = downloaded(example.stem + '.txt')
        self.assertEqual(saved.read_bytes(), listing)

    def test_a_file_that_is_no_program_shows_the_message(self):
        driver = browser.driver
        with tempfile.TemporaryDirectory(prefix='lystrel-page-') as folder:
            junk = pathlib.Path(folder) / 'notes.amos'
            junk.write_bytes(b'no program')
            expected = run_native([junk.name], {junk.name: junk.read_bytes()})
            choose(driver, junk)
            WebDriverWait(driver, 60).until(
                lambda d: [h.text for h in d.find_elements(By.CSS_SELECTOR, '#results h2')] == [junk.name])
        messages = driver.find_element(By.CSS_SELECTOR, '#results .messages')
        self.assertEqual(messages.text, expected['stdout'].decode('latin-1').strip())
        self.assertFalse(driver.find_elements(By.CSS_SELECTOR, '#results .listing'))
        # It is not shown as converted: the page says so, and counts it apart.
        self.assertIn('failed', messages.get_attribute('class'))
        self.assertTrue(driver.find_element(By.CSS_SELECTOR, '#results .verdict').text.startswith('Not converted'))
        self.assertEqual(driver.find_element(By.ID, 'status').text, 'Converted 0 of 1 program; 1 gave no listing.')

    def untick_all(self):
        for ticked in browser.driver.find_elements(By.CSS_SELECTOR, 'input[data-switch]'):
            if ticked.is_selected():
                ticked.click()

    def shown_without_and_with(self, box, switch, name, program_bytes):
        """The listing of one program as the page shows it, with the option
        box off and then on (the other boxes off)."""
        driver = browser.driver
        self.untick_all()
        shown = {}
        with tempfile.TemporaryDirectory(prefix='lystrel-page-') as folder:
            program = pathlib.Path(folder) / name
            program.write_bytes(program_bytes)
            choose(driver, program)
            for on in [False, True]:
                if on:
                    driver.find_element(By.ID, box).click()
                WebDriverWait(driver, 60).until(
                    lambda d: [c.text.endswith(' %s %s' % (switch, name)) for c in d.find_elements(By.CSS_SELECTOR, '#results .command')] == [on])
                view = driver.find_element(By.CSS_SELECTOR, '#results .listing')
                shown[on] = driver.execute_script('return arguments[0].textContent;', view)
            driver.find_element(By.ID, box).click()
        return shown

    def test_accents_show_as_the_amiga_shows_them_with_or_without_utf8(self):
        # Every byte from 0x80 up; windows-1252 would show 0x80 to 0x9F otherwise.
        accented = bytes(range(0x80, 0x100))
        shown = self.shown_without_and_with('utf8', '/u', 'accents.amos', amos_program([accented, b'caf\xe9']))
        self.assertEqual(shown[False], 'Print "' + accented.decode('latin-1') + '"\nPrint "caf\u00e9"\n')
        self.assertEqual(shown[True], shown[False])

    def test_the_naming_box_names_what_the_built_in_table_lacks(self):
        # Ink with three values: a further form, which only /p names.
        ink = struct.pack('>HHIHHIHHI', 0x105A, 0x003E, 0, 0x005C, 0x003E, 1, 0x005C, 0x003E, 2)
        shown = self.shown_without_and_with('naming', '/p', 'ink.amos', amos_file([ink]))
        self.assertEqual(shown[False], '<Unknown Token 105A>0,1,2\n')
        self.assertEqual(shown[True], 'Ink 0,1,2\n')

    def test_markers_are_coloured_as_markers_not_keywords(self):
        # A procedure whose body is machine code, which /p lists as one marker.
        name = struct.pack('>HBBBB', 0x0006, 0, 0, 6, 0x80) + b'crunch'
        body = struct.pack('>BBHH', 3, 1, 0x258C, 0xFFD2) + bytes([0x22, 0x5B, 0x20, 0x5B, 0x4E, 0x75, 0x60, 0x2A])
        # The distance counts from behind itself to the End Proc line.
        header_record = 2 + 10 + len(name) + 2
        header = struct.pack('>HIHBB', 0x0376, header_record - 8 + len(body), 0, 0xD0, 0) + name
        source = amos_file([header])[20:] + body + amos_file([struct.pack('>H', 0x0390)])[20:]
        program = amos_file([])[:16] + struct.pack('>I', len(source)) + source
        driver = browser.driver
        for ticked in driver.find_elements(By.CSS_SELECTOR, 'input[data-switch]'):
            if ticked.is_selected():
                ticked.click()
        driver.find_element(By.ID, 'naming').click()
        with tempfile.TemporaryDirectory(prefix='lystrel-page-') as folder:
            path = pathlib.Path(folder) / 'crunch.amos'
            path.write_bytes(program)
            choose(driver, path)
            WebDriverWait(driver, 60).until(
                lambda d: [h.text for h in d.find_elements(By.CSS_SELECTOR, '#results h2')] == [path.name])
        view = driver.find_element(By.CSS_SELECTOR, '#results .listing')
        self.assertEqual(view.text.split('\n'), ['Procedure CRUNCH', '<Unreadable Procedure Body>', 'End Proc'])
        self.assertEqual([span.text for span in view.find_elements(By.CSS_SELECTOR, 'span.unknown')],
                         ['<Unreadable Procedure Body>'])
        self.assertNotIn('Unreadable', [span.text for span in view.find_elements(By.CSS_SELECTOR, 'span.keyword')])
        driver.find_element(By.ID, 'naming').click()
    def test_the_editor_text_box_shows_and_offers_the_asc(self):
        example = pathlib.Path(options.example).resolve()
        expected = run_native(['/e', example.name], {example.name: example.read_bytes()})['files']
        text = expected[example.stem + '.Asc']
        driver = self.shown_files(['editorText'], example)
        self.assertEqual([c.text for c in driver.find_elements(By.CSS_SELECTOR, '#results .command')],
                         ['lystrel /e ' + example.name])
        view = driver.find_element(By.CSS_SELECTOR, '#results .listing')
        self.assertEqual(driver.execute_script('return arguments[0].textContent;', view), text.decode('latin-1'))
        link = driver.find_element(By.CSS_SELECTOR, '#results a.download')
        self.assertEqual(link.get_attribute('download'), example.stem + '.Asc')
        link.click()
        saved = downloaded(example.stem + '.Asc')
        self.assertEqual(saved.read_bytes(), text)
        # The way back reads it as the box says it was written.
        made = run_native(['/m', '/e', saved.name], {saved.name: text})['files'][example.stem + '.AMOS']
        choose(driver, saved, chooser='listings')
        WebDriverWait(driver, 30).until(lambda d: [c.text for c in d.find_elements(By.CSS_SELECTOR, '#backResults .command')]
                                        == ['lystrel /m /e ' + saved.name])
        driver.find_element(By.CSS_SELECTOR, '#backResults a.download').click()
        back = downloaded(example.stem + '.AMOS')
        self.assertEqual(back.read_bytes(), made)
        # With the line numbers, which change the text, the program refuses it and the page says so.
        driver.find_element(By.ID, 'lineNumbers').click()
        WebDriverWait(driver, 30).until(lambda d: d.find_element(By.CSS_SELECTOR, '#results .command').text.startswith('lystrel /l /e'))
        self.assertIn('unknown combination', driver.find_element(By.CSS_SELECTOR, '#results .messages').text)
        self.assertTrue(driver.find_element(By.CSS_SELECTOR, '#results .verdict').text.startswith('Not converted'))
        self.untick_all()

    def test_the_way_back_makes_the_program_of_a_listing_and_its_bank_files(self):
        example = pathlib.Path(options.banks_example).resolve()
        written = run_native(['/x', example.name], {example.name: example.read_bytes()})['files']
        banks = {name.split('/')[-1]: data for name, data in written.items() if name.endswith('.abk')}
        listing = example.stem + '.txt'
        expected = run_native(['/m', listing], dict({listing: written[listing]},
                                                    **{example.stem + '.banks/' + name: data for name, data in banks.items()}))
        program = expected['files'][example.stem + '.AMOS']
        driver = browser.driver
        self.untick_all()
        with tempfile.TemporaryDirectory(prefix='lystrel-page-') as folder:
            chosen = []
            for name, data in dict(banks, **{listing: written[listing]}).items():
                chosen.append(pathlib.Path(folder) / name)
                chosen[-1].write_bytes(data)
            choose(driver, *chosen, chooser='listings')
            WebDriverWait(driver, 60).until(
                lambda d: [h.text for h in d.find_elements(By.CSS_SELECTOR, '#backResults h2')] == [listing])
        self.assertEqual(driver.find_element(By.CSS_SELECTOR, '#backResults .command').text, 'lystrel /m ' + listing)
        link = driver.find_element(By.CSS_SELECTOR, '#backResults a.download')
        self.assertEqual(link.get_attribute('download'), example.stem + '.AMOS')
        link.click()
        saved = downloaded(example.stem + '.AMOS')
        self.assertEqual(saved.read_bytes(), program)
        # Dropped with the program it replaces, an edited listing gives that
        # program back changed where the listing is, under its own name.
        edited = written[listing].replace(b'\r\n', b'\r\nPrint 1\r\n', 1)
        replacing = {listing: edited, example.name: example.read_bytes()}
        expected = run_native(['/m', listing], replacing)['files'][example.name]
        self.assertNotEqual(expected, example.read_bytes())
        with tempfile.TemporaryDirectory(prefix='lystrel-page-') as folder:
            chosen = []
            for name, data in replacing.items():
                chosen.append(pathlib.Path(folder) / name)
                chosen[-1].write_bytes(data)
            choose(driver, *chosen, chooser='listings')
            WebDriverWait(driver, 60).until(
                lambda d: [a.get_attribute('download') for a in d.find_elements(By.CSS_SELECTOR, '#backResults a.download')] == [example.name])
        driver.find_element(By.CSS_SELECTOR, '#backResults a.download').click()
        self.assertEqual(downloaded(example.name).read_bytes(), expected)
        # A listing that cannot be a program says why, and gives nothing.
        with tempfile.TemporaryDirectory(prefix='lystrel-page-') as folder:
            bad = pathlib.Path(folder) / 'bad.txt'
            bad.write_bytes(b'Procedure NEVER_ENDS\r\n')
            expected = run_native(['/m', bad.name], {bad.name: bad.read_bytes()})
            choose(driver, bad, chooser='listings')
            WebDriverWait(driver, 60).until(
                lambda d: [h.text for h in d.find_elements(By.CSS_SELECTOR, '#backResults h2')] == [bad.name])
        self.assertEqual(driver.find_element(By.CSS_SELECTOR, '#backResults .messages').text,
                         (expected['stdout'] + expected['stderr']).decode('latin-1').strip())
        self.assertFalse(driver.find_elements(By.CSS_SELECTOR, '#backResults a.download'))
        self.assertTrue(driver.find_element(By.CSS_SELECTOR, '#backResults .verdict').text.startswith('Not converted'))

    def test_banks_show_as_images_players_and_downloads(self):
        example = pathlib.Path(options.banks_example).resolve()
        written = run_native(['/x', example.name], {example.name: example.read_bytes()})['files']
        banks = {name: data for name, data in written.items() if '.banks/' in name}
        driver = browser.driver
        self.untick_all()
        driver.find_element(By.ID, 'banks').click()
        choose(driver, example)
        wait = WebDriverWait(driver, 60)
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, '#results .banks figure'))
        view = driver.find_element(By.CSS_SELECTOR, '#results .banks')

        # Every file of the folder can be downloaded; each image is shown at its size, each sample can be played.
        links = view.find_elements(By.CSS_SELECTOR, 'a.download')
        self.assertEqual(sorted(link.get_attribute('download') for link in links),
                         sorted(name.split('/')[-1] for name in banks))
        images = [name for name in sorted(banks) if name.endswith('.png')]
        shown = view.find_elements(By.TAG_NAME, 'img')
        self.assertEqual([image.get_attribute('alt') for image in shown], images)
        wait.until(lambda d: all(d.execute_script('return arguments[0].complete', image) for image in shown))
        for name, image in zip(images, shown):
            width, height = struct.unpack('>II', png_chunks(banks[name])[0][1][:8])
            self.assertEqual(driver.execute_script('return [arguments[0].naturalWidth, arguments[0].naturalHeight]', image),
                             [width, height], name)
        players = view.find_elements(By.TAG_NAME, 'audio')
        self.assertEqual(len(players), sum(name.endswith('.wav') for name in banks))
        wait.until(lambda d: all(d.execute_script('return arguments[0].readyState', p) >= 1 for p in players))
        # The ping: 3,308 samples at 11,025 Hz.
        self.assertAlmostEqual(driver.execute_script('return arguments[0].duration', players[0]), 3308 / 11025, places=3)
        self.assertIn('hot spot 8,8', view.find_element(By.CSS_SELECTOR, '.text pre').text)

        # The sheet downloaded shows the command line's pixels.
        sheet = next(link for link in links if link.get_attribute('download') == 'sheet.png')
        sheet.click()
        saved = downloaded('sheet.png')
        self.assertEqual(png_image(saved.read_bytes()), png_image(banks['banks.banks/1-sprites/sheet.png']))
        driver.find_element(By.ID, 'banks').click()

    def shown_files(self, boxes, *paths):
        """The page after choosing the files with only the given option boxes ticked."""
        driver = browser.driver
        self.untick_all()
        for box in boxes:
            driver.find_element(By.ID, box).click()
        choose(driver, *paths)
        WebDriverWait(driver, 120).until(
            lambda d: [h.text for h in d.find_elements(By.CSS_SELECTOR, '#results h2')] == [pathlib.Path(p).name for p in paths])
        # The images' cells are set once the images are read.
        WebDriverWait(driver, 30).until(lambda d: all(
            d.execute_script('return arguments[0].complete', image) for image in d.find_elements(By.CSS_SELECTOR, '#results img')))
        return driver

    def test_banks_stand_before_the_listing_each_bank_in_one_grid_with_its_sheet(self):
        example = pathlib.Path(options.banks_example).resolve()
        driver = self.shown_files(['banks'], example)
        banks = driver.find_element(By.CSS_SELECTOR, '#results .banks')
        listing = driver.find_element(By.CSS_SELECTOR, '#results section > pre.listing')
        self.assertLess(driver.execute_script(TOP, banks), driver.execute_script(TOP, listing))
        # The sprites and their sheet share one grid, several in a row.
        sprites = [image for image in banks.find_elements(By.TAG_NAME, 'img') if '/1-sprites/' in image.get_attribute('alt')]
        self.assertEqual([image.get_attribute('alt').split('/')[-1] for image in sprites],
                         ['001.png', '002.png', '003.png', 'sheet.png'])
        grids = {driver.execute_script('return arguments[0].closest(".bankfiles")', image) for image in sprites}
        self.assertEqual(len(grids), 1)
        grid = grids.pop()
        self.assertEqual(grid.value_of_css_property('display'), 'grid')
        self.assertEqual(len({driver.execute_script(TOP, image) for image in sprites}), 1)
        # Each bank as it was is offered by its heading, beside its name.
        self.assertEqual([h.text for h in banks.find_elements(By.TAG_NAME, 'h3')],
                         ['Bank 1-sprites 1-sprites.abk', 'Bank 5-samples 5-samples.abk', 'Bank 10-picture 10-picture.abk'])

    def test_download_all_gives_one_zip_that_keeps_the_folders(self):
        example = pathlib.Path(options.example).resolve()
        banks_example = pathlib.Path(options.banks_example).resolve()
        expected = {}
        for program in [example, banks_example]:
            written = run_native(['/x', program.name], {program.name: program.read_bytes()})['files']
            del written[program.name]
            expected.update(written)
        self.assertIn('banks.banks/1-sprites/sheet.png', expected)
        driver = self.shown_files(['banks'], example, banks_example)
        button = driver.find_element(By.ID, 'downloadAll')
        self.assertEqual(button.text, 'Download all: %d files in lystrel.zip, with their folders' % len(expected))
        button.click()
        saved = downloaded('lystrel.zip')
        with zipfile.ZipFile(saved) as archive:
            self.assertIsNone(archive.testzip())
            got = {info.filename: archive.read(info) for info in archive.infolist() if not info.is_dir()}
        self.assertEqual(sorted(got), sorted(expected))
        for name in expected:
            self.assertEqual(comparable(name, got[name]), comparable(name, expected[name]), name)
        # One program's zip is named by it.
        self.shown_files(['banks'], example)
        self.assertEqual(driver.find_element(By.ID, 'downloadAll').text,
                         'Download all: 1 file in hello.zip, with their folders')

    def test_bank_files_are_taken_and_long_lines_wrap(self):
        driver = browser.driver
        accepted = driver.find_element(By.ID, 'programs').get_attribute('accept').split(',')
        self.assertTrue({'.amos', '.abk', '.abs'} <= set(accepted), accepted)
        with tempfile.TemporaryDirectory(prefix='lystrel-page-') as folder:
            bank = pathlib.Path(folder) / 'panel.abk'
            bank.write_bytes(resource_bank(6, b'BA 0,0,1,1;' * 300))
            program = pathlib.Path(folder) / 'wide.amos'
            program.write_bytes(amos_program([b'W' * 240, b'short']))
            # A bank file is read for its banks without the box ticked.
            self.shown_files([], program, bank)
            self.assertEqual(driver.find_element(By.ID, 'status').text, 'Converted 1 program and 1 bank file.')
            self.assertEqual([c.text for c in driver.find_elements(By.CSS_SELECTOR, '#results .command')],
                             ['lystrel wide.amos', 'lystrel /x panel.abk'])
            # Neither the listing's long line nor the bank's makes the page wider than its window, or a box scroll
            # sideways, nor do the options on a phone's narrow window.
            size = driver.get_window_size()
            for width in [size['width'], 400]:
                driver.set_window_size(width, size['height'])
                self.assertLessEqual(driver.execute_script('return document.documentElement.scrollWidth'),
                                     driver.execute_script('return document.documentElement.clientWidth'), width)
            driver.set_window_size(size['width'], size['height'])
            texts = driver.find_elements(By.CSS_SELECTOR, '#results pre.listing')
            self.assertEqual(len(texts), 3)
            for text in texts:
                self.assertLessEqual(driver.execute_script('return arguments[0].scrollWidth - arguments[0].clientWidth', text), 0)
            self.assertEqual(texts[0].text.split('\n')[0], 'Print "' + 'W' * 240 + '"')
            self.shown_files([], bank, pathlib.Path(options.banks_example).resolve())
            self.assertEqual(driver.find_element(By.ID, 'status').text, 'Converted 1 program and 1 bank file.')
            bank.write_bytes(b'no bank')
            self.shown_files([], bank)
            self.assertEqual(driver.find_element(By.ID, 'status').text, 'Converted 0 of 1 bank file; 1 gave no banks.')

    def test_the_page_carries_the_notices_of_all_it_holds(self):
        # Word for word: the page's build may fold runs of blank lines.
        words = lambda text: ' '.join(text.split())
        shown = [words(pre.get_attribute('textContent')) for pre in browser.driver.find_elements(By.CSS_SELECTOR, 'footer .notice pre')]
        self.assertEqual(shown, [words(pathlib.Path(notice).read_text()) for notice in options.notice])
        self.assertIn('Lystrel authors', shown[0])
        self.assertIn('Francois Lionet', shown[1])

    def test_real_programs_with_many_banks_keep_their_listings_near_the_top(self):
        root = pathlib.Path(options.corpus or '')
        if not options.corpus or not root.is_dir():
            self.skipTest('no corpus of real AMOS programs at %s, so no page was measured' % root)
        many = {}
        for path in sorted(root.rglob('*')):
            if path.is_file():
                banks = [name for name in run_native(['/x', path.name], {path.name: path.read_bytes()})['files'] if '.banks/' in name]
                if len(banks) >= 30:
                    many[path] = len(banks)
        self.assertTrue(many)
        driver = browser.driver
        size = driver.get_window_size()
        driver.set_window_size(1280, 1000)
        try:
            for program, count in many.items():
                with self.subTest(program=program.name):
                    self.shown_files(['banks'], program)
                    top = lambda css: driver.execute_script(TOP, driver.find_element(By.CSS_SELECTOR, css))
                    banks, listing = top('#results .banks'), top('#results section > pre.listing')
                    width, window = driver.execute_script(
                        'return [document.documentElement.scrollWidth, document.documentElement.clientWidth]')
                    print('%s, %d bank files: banks at %d px, listing at %d px, page %d px wide in a window of %d' % (
                        program.name, count, banks, listing, width, window))
                    self.assertLess(banks, listing)
                    self.assertLess(listing, 4000)
                    self.assertLessEqual(width, window)
        finally:
            driver.set_window_size(size['width'], size['height'])

def main():
    global options
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--page', required=True)
    parser.add_argument('--native', required=True)
    parser.add_argument('--example', required=True)
    parser.add_argument('--banks-example', required=True)
    parser.add_argument('--corpus')
    parser.add_argument('--notice', action='append', default=[], help='a notice the page must carry, in its order')
    parser.add_argument('group', choices=['RunTest', 'PageTest'])
    options = parser.parse_args()
    # The Linux program runs in folders of its own.
    options.native = os.path.abspath(options.native)
    if not os.access(options.native, os.X_OK):
        print('no Linux build to compare with at %s: build it first with '
              'cmake -S . -B build && cmake --build build --target lystrel' % options.native)
        return SKIPPED
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(globals()[options.group])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    return SKIPPED if len(result.skipped) == result.testsRun else 0


if __name__ == '__main__':
    sys.exit(main())
