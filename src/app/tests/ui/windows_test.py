"""The studio's windows used as a person uses them: the main window shows its
page, the cameras window opens, and a section pops out into a window of its
own whose closing the main window hears."""
import unittest

from studio_ui import PRODUCT, StudioTest, mean_colour, near, shows_colour


class WindowsTest(StudioTest):
    def test_main_window_shows_its_page(self):
        studio = self.studio
        self.assertEqual(studio.driver.title, PRODUCT)
        studio.wait_text(PRODUCT, ".brand")
        picture = studio.screenshot()
        # The page's dark background shows left of the output, and the name is drawn in the accent colour.
        self.assertTrue(near(mean_colour(picture, (0, 60, 8, 120)), (0x12, 0x13, 0x17)), studio.logs())
        self.assertTrue(shows_colour(picture, studio.box(".brand"), (0xFF, 0x3B, 0x6B), 24), studio.logs())
        self.assertTrue(studio.driver.execute_script("return navigator.webdriver"))
        studio.keep_main_screenshot()

    def test_cameras_window_opens(self):
        studio = self.studio
        studio.invoke("cameras_window_open")
        studio.window("cameras")
        self.assertEqual(studio.driver.title, f"Cameras - {PRODUCT}")
        studio.wait_text("Cameras", "h1")
        # The header's panel colour across the top.
        self.assertTrue(near(mean_colour(studio.screenshot(), (0, 0, 64, 8)), (0x1B, 0x1D, 0x23)))
        # Asked again, the window is shown, not made twice.
        studio.window("main")
        studio.invoke("cameras_window_open")
        self.assertEqual(studio.labels().count("cameras"), 1)

    def test_section_pops_out_and_its_closing_is_heard(self):
        studio = self.studio
        studio.record("popout://closed")
        studio.invoke("popout_open", {"section": "setup"})
        studio.window("pop-setup")
        studio.wait_text("Camera setup", "h1")
        self.assertEqual(studio.element("section[data-section]").get_attribute("data-section"), "setup")
        studio.window("main")
        self.assertEqual(studio.invoke("popout_list"), ["setup"])

        studio.close_window("pop-setup")
        studio.window("main")
        studio.wait_heard("popout://closed", "setup")
        self.assertEqual(studio.invoke("popout_list"), [])
        self.assertNotIn("pop-setup", studio.labels())


if __name__ == "__main__":
    unittest.main()
