"""One running copy per program folder: a second start brings the first copy's window forward and ends with 0;
--help, --version and unknown arguments answer without a display."""

import subprocess
import unittest

import e2e_extras as ex
import veltrane_e2e as e2e

START = '@2026-03-05 14:28:30'


class OneCopyTest(e2e.VeltraneTestCase):

    def active_window(self):
        out = self.desk.run(['xprop', '-root', '_NET_ACTIVE_WINDOW'])
        try:
            return int(out.rsplit(' ', 1)[-1].strip(), 16)
        except ValueError:
            return None

    def test_second_start_shows_the_running_copy_and_ends(self):
        folder = self.program_folder()
        folder.write_services()
        self.desk = self.desktop()
        first = self.desk.start_program(folder, faketime=START, wrap=e2e.OFFLINE)
        win = first.wait_main_window(timeout=90)
        geo = self.desk.geometry(win)
        # Hidden to the tray by a double click on its surface: the second start has to bring it back.
        ex.double_click(self.desk, geo.x + 150, geo.y + 110)
        e2e.wait_until(lambda: not self.desk.is_viewable(win), 10, what='the window to hide')

        second = self.desk.start_program(folder, faketime=START, wrap=e2e.OFFLINE)
        self.assertEqual(second.process.wait(60), 0, second.output())
        e2e.wait_until(lambda: self.desk.is_viewable(win), 20, what='the first copy to show its window')
        e2e.wait_until(lambda: self.active_window() == win, 20, what='the first copy\'s window to get the focus')
        self.assertTrue(first.running())
        # One main window on the screen (the tray icon, also named after the program, is small).
        main_windows = [w for w in self.desk.windows(cls=e2e.PROGRAM_NAME, name=f'^{e2e.PROGRAM_NAME}$')
                        if min(self.desk.geometry(w).width, self.desk.geometry(w).height) >= 65]
        self.assertEqual(main_windows, [win])
        self.assertEqual(folder.running_pids(), [first.pid])

    def test_arguments_answer_without_a_display(self):
        folder = self.program_folder()
        env = {'PATH': '/usr/bin:/bin', 'HOME': self.workdir, 'LANG': 'C.UTF-8'}
        cases = [
            (['--help'], 0, 'Usage: Veltrane', ''),
            (['-h'], 0, 'Usage: Veltrane', ''),
            (['--version'], 0, 'Veltrane ', ''),
            (['--bogus'], 2, '', 'Veltrane: unknown argument "--bogus"'),
            (['-platform', 'offscreen'], 2, '', 'Veltrane: unknown argument "-platform"'),
        ]
        for args, status, out_start, err_start in cases:
            with self.subTest(args=args):
                res = subprocess.run([folder.executable] + args, env=env, capture_output=True, timeout=60)
                out = res.stdout.decode('utf-8', 'replace')
                err = res.stderr.decode('utf-8', 'replace')
                self.assertEqual(res.returncode, status, out + err)
                self.assertTrue(out.startswith(out_start), out)
                self.assertTrue(err.startswith(err_start), err)
                if status:
                    self.assertEqual(out, '')
                    self.assertEqual(err.count('\n'), 1, err)
                else:
                    self.assertEqual(err, '')


if __name__ == '__main__':
    unittest.main()
