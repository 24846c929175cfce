#include "camera/camera_link.h"
#include "camera/camera_session.h"

#include "camera_build_id.h"

namespace {

std::unique_ptr<velmora::CameraLink> Open(const QUrl& address, const velmora::CameraLogin& login,
                                          velmora::CameraEvents events) {
  return std::make_unique<velmora::CameraSession>(address, login, std::move(events));
}

constexpr velmora::camera_module::Module kModule{
    velmora::camera_module::kVersion,
    VELMORA_CAMERA_BUILD_ID,
    &Open,
};

}  // namespace

// The one symbol the module shows; everything else in it is hidden.
extern "C" __attribute__((visibility("default"))) const velmora::camera_module::Module*
velmora_camera_module() {
  return &kModule;
}
