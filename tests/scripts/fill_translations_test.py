"""scripts/fill-translations on a small .ts file: what it fills, what it refuses, what --check finds."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), '..', '..', 'scripts', 'fill-translations')

HEAD = '<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n' \
       '<TS version="2.1" language="zh_CN" sourcelanguage="en">\n<context>\n    <name>CliText</name>\n'
TAIL = '</context>\n</TS>\n'


def message(source, translation='<translation type="unfinished"></translation>', numerus=False):
    opening = '<message numerus="yes">' if numerus else '<message>'
    return ('    %s\n        <source>%s</source>\n        %s\n    </message>\n' % (opening, source, translation))


PLURAL_EMPTY = '<translation type="unfinished">\n            <numerusform></numerusform>\n        </translation>'
# English has two forms: one, and every other count.
TWO_FORMS_EMPTY = ('<translation type="unfinished">\n            <numerusform></numerusform>\n'
                   '            <numerusform></numerusform>\n        </translation>')


def run(*arguments):
    return subprocess.run([sys.executable, SCRIPT, *arguments], capture_output=True, text=True)


class FillTranslations(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def write(self, name, text):
        path = os.path.join(self.folder.name, name)
        with open(path, 'w', encoding='utf-8', newline='') as file:
            file.write(text)
        return path

    def read(self, path):
        with open(path, encoding='utf-8', newline='') as file:
            return file.read()

    def test_fills_unfinished_messages_and_leaves_the_rest_byte_for_byte(self):
        kept = message('Show this help.', '<translation>显示此帮助。</translation>')
        retired = message('Old text.', '<translation type="vanished">旧的。</translation>')
        ts = self.write('a.ts', HEAD + kept + message('cannot write %1: %2.') +
                        message('&quot;%1&quot; &amp; &lt;b&gt;') +
                        message('two lines\nhere') +
                        message('%n programme(s)', PLURAL_EMPTY, numerus=True) + retired + TAIL)
        tsv = self.write('zh.tsv', '# comment\n\ncannot write %1: %2.\t无法写入 %1：%2。\n'
                         '"%1" & <b>\t"%1" 与 <b>\n'
                         'two lines\\nhere\t两行\\n这里\n'
                         '%n programme(s)\t%n 个节目\n')
        result = run(ts, tsv)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read(ts), HEAD + kept +
                         message('cannot write %1: %2.', '<translation>无法写入 %1：%2。</translation>') +
                         message('&quot;%1&quot; &amp; &lt;b&gt;',
                                 '<translation>&quot;%1&quot; 与 &lt;b&gt;</translation>') +
                         message('two lines\nhere', '<translation>两行\n这里</translation>') +
                         message('%n programme(s)', '<translation>\n            <numerusform>%n 个节目'
                                 '</numerusform>\n        </translation>', numerus=True) + retired + TAIL)
        self.assertEqual(run('--check', ts).returncode, 0)

    def test_fills_each_plural_form_from_its_own_column(self):
        ts = self.write('en.ts', HEAD + message('%n programme(s)', TWO_FORMS_EMPTY, numerus=True) + TAIL)
        result = run(ts, self.write('en.tsv', '%n programme(s)\t%n programme\t%n programmes\n'))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(self.read(ts), HEAD + message(
            '%n programme(s)', '<translation>\n            <numerusform>%n programme</numerusform>\n'
            '            <numerusform>%n programmes</numerusform>\n        </translation>', numerus=True) + TAIL)

    def test_refuses_what_would_be_wrong(self):
        cases = [
            ('no such source', message('Show this help.'), 'Show the help.\t显示帮助。\n', 'no message'),
            ('marker lost', message('cannot write %1: %2.'), 'cannot write %1: %2.\t无法写入 %1。\n', 'markers'),
            ('plural marker lost', message('%n programme(s)', PLURAL_EMPTY, numerus=True),
             '%n programme(s)\t节目\n', 'markers'),
            ('no tab', message('Show this help.'), 'Show this help. 显示此帮助。\n', 'no TAB'),
            ('forms for a plain message', message('Show this help.'), 'Show this help.\t显示\t帮助\n', 'texts for'),
            ('more forms than the language has', message('%n programme(s)', TWO_FORMS_EMPTY, numerus=True),
             '%n programme(s)\t%n a\t%n b\t%n c\n', 'texts for'),
            ('marker lost in one form', message('%n programme(s)', TWO_FORMS_EMPTY, numerus=True),
             '%n programme(s)\tone programme\t%n programmes\n', 'markers'),
            ('translated differently', message('Show this help.', '<translation>显示帮助。</translation>'),
             'Show this help.\t显示此帮助。\n', 'already translated'),
            ('two translations', message('Show this help.'),
             'Show this help.\t显示此帮助。\nShow this help.\t显示帮助。\n', 'second'),
            ('retired message', message('Old text.', '<translation type="vanished"></translation>'),
             'Old text.\t旧的。\n', 'no message'),
        ]
        for name, body, tsv_text, problem in cases:
            with self.subTest(name):
                ts = self.write('b.ts', HEAD + body + TAIL)
                before = self.read(ts)
                result = run(ts, self.write('b.tsv', tsv_text))
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(problem, result.stderr)
                if name != 'two translations':
                    self.assertEqual(self.read(ts), before)

    def test_check_lists_unfinished_and_mismatched_messages_only(self):
        ts = self.write('c.ts', HEAD + message('Show this help.', '<translation>显示此帮助。</translation>') +
                        message('Show the version.') +
                        message('cannot write %1: %2.', '<translation>无法写入 %2：%1。</translation>') +
                        message('the week %1 is not installed in %2.', '<translation>未安装 %1。</translation>') +
                        message('%n programme(s)', PLURAL_EMPTY, numerus=True) +
                        message('Old text.', '<translation type="obsolete"></translation>') + TAIL)
        result = run('--check', ts)
        self.assertEqual(result.returncode, 1)
        listed = [line.split(': ', 1)[1] for line in result.stdout.splitlines()]
        self.assertEqual(listed, ['unfinished: Show the version.',
                                  'place markers differ: 未安装 %1。: the week %1 is not installed in %2.',
                                  'unfinished: %n programme(s)'])

    def test_usage_and_unreadable_files_exit_two(self):
        for arguments in ([], ['--check'], ['--bogus', 'x.ts'], ['--check', os.path.join(self.folder.name, 'none.ts')]):
            with self.subTest(arguments=arguments):
                self.assertEqual(run(*arguments).returncode, 2)


if __name__ == '__main__':
    unittest.main()
