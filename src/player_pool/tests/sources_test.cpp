// Camera keys to frame sources: phone lanes, webcams and their failures.
#include <gtest/gtest.h>

#include "camcore/surface.hpp"
#include "phone_decode/phone_shared.hpp"
#include "player_pool/phone.hpp"
#include "player_pool/phone_slot.hpp"
#include "player_pool/webcams.hpp"
#include "test_support.hpp"
#include "webcam/fake.hpp"

namespace player_pool {
namespace {

using player::setup::CameraFault;

// Checks how a camera key turns into a source of frames, without the pool thread: each call runs
// on the test's own thread. Webcam keys go to a fake backend, either directly or through the
// resolver, which turns keys into device ids. The opener takes webcam and phone keys alike, and
// phone pictures are put straight into the lane stores in place of a decoder. The last test
// follows such a picture on to the compositor's side.
class Webcams : public ::testing::Test {
 protected:
  std::shared_ptr<::webcam::FakeBackend> fake_ = std::make_shared<::webcam::FakeBackend>();
  player_pool::phone::Phones phones_;
};

TEST_F(Webcams, TheStudiosOwnCameraIsNeverOpened) {
  fake_->attach({"own", "Zarnell Zovuzo"});
  auto opened = player_pool::webcams::open_camera(*fake_, std::nullopt);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), CameraError::of(CameraFault::NotConnected));
  EXPECT_FALSE(player_pool::webcams::open_camera(*fake_, std::string("own")));
  // The refusal comes before the backend is asked to open anything, both for the default key and
  // for the device's own id.
  EXPECT_EQ(fake_->opens("own"), 0);
}

TEST_F(Webcams, OpenFailuresKeepTheirFault) {
  fake_->attach({"cam", "Desk Cam"});
  struct Case {
    ::webcam::Fault fault;
    // Empty when the backend names no fault; the error then carries its text alone.
    std::optional<CameraFault> expected;
    const char* text;
  };
  // A blocked camera gets an explanation put in front of the backend's text, while the other two
  // texts pass through unchanged.
  const Case cases[] = {
      {::webcam::Fault::Blocked, CameraFault::Blocked,
       "camera access blocked by the privacy settings: cannot open the webcam: denied"},
      {::webcam::Fault::Busy, CameraFault::Busy, "cannot open the webcam: denied"},
      {::webcam::Fault::None, std::nullopt, "cannot open the webcam: denied"},
  };
  for (const auto& c : cases) {
    fake_->refuse("cam", ::webcam::OpenError{c.fault, "cannot open the webcam: denied"});
    auto opened = player_pool::webcams::open_camera(*fake_, std::string("cam"));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), (CameraError{c.expected, c.text}));
  }
}

TEST_F(Webcams, FramesComeThroughAndBuffersGoBack) {
  fake_->attach({"cam", "Desk Cam"});
  fake_->feed("cam", testing::solid_frame(1, 2, 3));
  // The key is in other letters than the attached id, and still finds the device.
  auto source = player_pool::webcams::open_camera(*fake_, std::string("CAM"));
  ASSERT_TRUE(source);
  auto frame = (*source)->next_frame();
  // Two layers are checked: the call did not fail, and it brought a picture. A timeout is a
  // success without a picture, and a lost device is an error.
  ASSERT_TRUE(frame && *frame);
  EXPECT_EQ((*frame)->data[2], 3);
  auto none = (*source)->next_frame();
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none) << "no new frame within 100 ms";
  (*source)->recycle(std::move((*frame)->data));
  EXPECT_EQ(fake_->recycled("cam"), 1);
  fake_->detach("cam");
  auto gone = (*source)->next_frame();
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().text, "webcam disconnected");
}

TEST_F(Webcams, TheResolverNamesDevicesAndKeepsPhoneKeys) {
  fake_->attach({"own", "Zarnell Zovuzo"});
  fake_->attach({"usb-a", "Desk Cam"});
  const auto resolve = player_pool::webcams::camera_resolver(fake_);
  // The default key skips the studio's own camera, though it was attached first, and gives usb-a.
  // An empty key in the answer means no usable device, as for the last two.
  const std::vector<CameraKey> keys{std::nullopt, std::string("USB-A"), std::string("phone3"), std::string("own"),
                                    std::string("missing")};
  EXPECT_EQ(resolve(keys), (std::vector<CameraKey>{std::string("usb-a"), std::string("usb-a"), std::string("phone3"),
                                                   std::nullopt, std::nullopt}));
}

// A decoded picture of this size stored in the lane's store, as the phone
// decoder stores it: an odd picture lies in a surface of the next even size.
const camcore::SharedSurface* store_picture(phone_decode::PhoneStores& pictures, std::uint32_t lane, std::uint32_t width,
                                            std::uint32_t height) {
  // Rounds up to even: 1081 becomes 1082, while 720 stays 720.
  auto made = camcore::SharedSurface::create((width + 1) & ~1u, (height + 1) & ~1u);
  if (!made) throw std::runtime_error(made.error());
  // Taken before the surface is moved into the store. The pointer does not own it, so it is good
  // for comparing only while the surface lives.
  const camcore::SharedSurface* surface = made->get();
  pictures.lane(lane).store(camcore::SurfaceLease(std::move(*made)), {width, height});
  return surface;
}

TEST_F(Webcams, PhoneLanesOpenWhileTheyHaveRecentPictures) {
  const auto open = player_pool::webcams::camera_opener(fake_, phones_);
  auto closed = open(std::string("phone4"));
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().fault, CameraFault::NotConnected);
  EXPECT_EQ(closed.error().text, "Phone not connected: webcam not connected");
  auto no_camera = open(std::nullopt);
  ASSERT_FALSE(no_camera);
  EXPECT_EQ(no_camera.error(), CameraError::of(CameraFault::NotConnected)) << "the webcam's error comes first";

  // Phone keys count from 1 and lanes from 0, so lane 3 serves phone4.
  store_picture(*phones_.pictures, 3, 720, 1280);
  auto lane = open(std::string("phone4"));
  ASSERT_TRUE(lane);
  // Stored after the opening, so the source has a fresh picture to hand out.
  store_picture(*phones_.pictures, 3, 720, 1280);
  auto frame = (*lane)->next_frame();
  ASSERT_TRUE(frame && *frame);
  EXPECT_TRUE((*frame)->data.empty()) << "the picture stays in the lane store";
  EXPECT_EQ((*frame)->lane, 3u);
  EXPECT_EQ((*frame)->width, 720u);

  std::vector<player::setup::CameraInfo> listed;
  // Phone 2 has no picture but is listed because its key is passed in; phone 4 is listed for its
  // recent pictures.
  player_pool::phone::list_phone(phones_, listed, std::string("phone2"));
  EXPECT_EQ(listed,
            (std::vector<player::setup::CameraInfo>{{"phone2", "Phone camera 2"}, {"phone4", "Phone camera 4"}}));
}

TEST(PhoneLanes, TheComposerGetsTheStoredSurfaceWithItsSizeAndSequenceNumber) {
  const auto stores = std::make_shared<phone_decode::PhoneStores>();
  auto& pictures = *stores;
  const auto lanes = player_pool::phone::phone_lanes(stores);
  struct Seen {
    // Tells a callback that ran with no picture from one that did not run at all.
    bool called = false;
    std::optional<gpu_compositor::PhoneFrame> picture;
  };
  const auto seen_on = [&](std::uint32_t lane) {
    Seen seen;
    lanes->with_lane(lane, [&](const gpu_compositor::PhoneFrame* picture) {
      seen.called = true;
      // Copied out, so that the result does not depend on the pointer after the callback returns.
      if (picture) seen.picture = *picture;
    });
    return seen;
  };
  const auto* surface = store_picture(pictures, 2, 1081, 1921);
  // A zero wait is enough and the result is used unchecked, because a picture was stored just
  // before.
  const auto seq = pictures.lane(2).wait_newer(0, std::chrono::milliseconds(0))->seq;
  auto seen = seen_on(2);
  ASSERT_TRUE(seen.picture);
  EXPECT_EQ(seen.picture->surface, surface);
  EXPECT_EQ(seen.picture->identity, seq);
  // The picture keeps its odd size, although its surface is 1082 by 1922.
  EXPECT_EQ(seen.picture->width, 1081u);
  EXPECT_EQ(seen.picture->height, 1921u);
  store_picture(pictures, 2, 1081, 1921);
  EXPECT_EQ(seen_on(2).picture->identity, seq + 1) << "a new picture in a surface of the same size is told apart";

  // An emptied lane still runs the callback, with a null picture.
  pictures.lane(2).clear();
  seen = seen_on(2);
  EXPECT_TRUE(seen.called);
  EXPECT_FALSE(seen.picture);
  EXPECT_FALSE(seen_on(4).picture) << "the Composer's lanes end at 3";
}

}  // namespace
}  // namespace player_pool
