"""The studio's windows used as a person uses them: the main window shows its
page, the cameras window opens, and a section pops out into a window of its
own whose closing the main window hears."""
import unittest

from studio_ui import PRODUCT, StudioTest, mean_colour, near, shows_colour


class WindowsTest(StudioTest):
    def test_main_window_shows_its_page(self):
        studio = self.studio
        self.assertEqual(studio.driver.title, PRODUCT)
        studio.wait_text(PRODUCT, "h1")
        picture = studio.screenshot()
        # The page's dark background fills the corner, and the heading is drawn in its light text colour.
        self.assertTrue(near(mean_colour(picture, (0, 0, 64, 64)), (0x15, 0x16, 0x1A)), studio.logs())
        self.assertTrue(shows_colour(picture, studio.box("h1"), (0xE8, 0xE8, 0xEC)), studio.logs())
        self.assertTrue(studio.driver.execute_script("return navigator.webdriver"))
        studio.keep_main_screenshot()

    def test_cameras_window_opens(self):
        studio = self.studio
        studio.invoke("cameras_window_open")
        studio.window("cameras")
        self.assertEqual(studio.driver.title, f"Cameras - {PRODUCT}")
        studio.wait_text("Cameras", "h1")
        self.assertTrue(near(mean_colour(studio.screenshot(), (0, 0, 64, 64)), (0, 0, 0)))
        # Asked again, the window is shown, not made twice.
        studio.window("main")
        studio.invoke("cameras_window_open")
        self.assertEqual(studio.labels().count("cameras"), 1)

    def test_section_pops_out_and_its_closing_is_heard(self):
        studio = self.studio
        studio.record("popout://closed")
        studio.invoke("popout_open", {"section": "setup"})
        studio.window("pop-setup")
        studio.wait_text("setup", "h1")
        self.assertEqual(studio.driver.execute_script("return document.body.dataset.section"), "setup")
        studio.window("main")
        self.assertEqual(studio.invoke("popout_list"), ["setup"])

        studio.close_window("pop-setup")
        studio.window("main")
        studio.wait_heard("popout://closed", "setup")
        self.assertEqual(studio.invoke("popout_list"), [])
        self.assertNotIn("pop-setup", studio.labels())


if __name__ == "__main__":
    unittest.main()
