/*
 * Opens an EGL display that needs no window, makes an OpenGL 3.3 core context on it and keeps
 * track of which context each thread has current. Create picks the display, binds the OpenGL API,
 * makes the context and leaves it current on the calling thread, since the renderer and version
 * strings can be read only then. MakeCurrent first compares the context's id with the thread's own
 * record and goes to EGL only when they differ. The destructor clears that record on the thread it
 * runs on, and the display is left open.
 */
#include "platform/gfx/gl/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

// Has to come before the header, which declares the GL functions as callable prototypes only when
// this is defined; glGetString below is called directly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace plat::gfx {

namespace {

// The context this thread made current through MakeCurrent (0 for none). Every draw asks for its
// context, and asking EGL costs a system call in the dispatch library each time; no other code of
// the program makes EGL contexts current, so the record stays true.
thread_local uint64_t t_currentId = 0;
// Starts at 1 because 0 stands for no context in t_currentId, and is atomic so that two threads
// creating contexts at once still get different ids.
std::atomic<uint64_t> g_nextId{1};

// Looks for a whole word in a space-separated list. A plain strstr would also accept a longer
// name: "EGL_EXT_platform_device" must not match inside "EGL_EXT_platform_device_x", so both
// neighbours of a hit are checked and the search goes on behind a false one. A null list, which
// EGL returns when the query fails, counts as having no extensions.
bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)); p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

// Returns the first display that initialises, trying Mesa's surfaceless platform before the EGL
// devices in the order they are listed, or EGL_NO_DISPLAY when none does.
EGLDisplay OpenDisplay() {
  const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return EGL_NO_DISPLAY;
  // The extension string is tested as well as the function pointer, because eglGetProcAddress may
  // return an address for a function the implementation does not support.
  if (HasExtension(clientExts, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
  }
  if (HasExtension(clientExts, "EGL_EXT_platform_device")) {
    auto queryDevices =
        reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    EGLint count = 0;
    // The first call, with no array, asks only for the number of devices; the second fills the
    // array and rewrites count with the number actually returned, which bounds the loop.
    if (queryDevices && queryDevices(0, nullptr, &count) && count > 0) {
      std::vector<EGLDeviceEXT> devices(static_cast<size_t>(count));
      queryDevices(count, devices.data(), &count);
      for (EGLint i = 0; i < count; ++i) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[size_t(i)], nullptr);
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
      }
    }
  }
  return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<EglContext> EglContext::Create(std::string* error) {
  auto fail = [&](const char* why) -> std::unique_ptr<EglContext> {
    if (error) *error = why;
    return nullptr;
  };
  EGLDisplay display = OpenDisplay();
  if (display == EGL_NO_DISPLAY) return fail("no EGL display (surfaceless or device) is available");
  // The bound API is per-thread state and starts as OpenGL ES, so without this eglCreateContext
  // would not make a desktop OpenGL context.
  if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL cannot bind the OpenGL API");
  const char* exts = eglQueryString(display, EGL_EXTENSIONS);
  EGLConfig config = EGL_NO_CONFIG_KHR;
  // With the extension a context needs no configuration and config stays EGL_NO_CONFIG_KHR.
  // Otherwise one that can render OpenGL is chosen; n is checked too, since eglChooseConfig
  // succeeds even when nothing matches.
  if (!HasExtension(exts, "EGL_KHR_no_config_context")) {
    const EGLint attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint n = 0;
    if (!eglChooseConfig(display, attribs, &config, 1, &n) || n < 1)
      return fail("EGL has no OpenGL configuration");
  }
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3,
                                   EGL_CONTEXT_MINOR_VERSION, 3,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                   EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                   EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) return fail("an OpenGL 3.3 core context cannot be made");
  // From here the object owns the context, so the failure return below destroys it through the
  // destructor. The id must be set before MakeCurrent, which records it for the thread.
  std::unique_ptr<EglContext> result(new EglContext);
  result->display_ = display;
  result->context_ = context;
  result->id_ = g_nextId.fetch_add(1);
  if (!result->MakeCurrent()) return fail("the OpenGL context cannot be made current");
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  result->renderer_ = renderer ? renderer : "";
  result->version_ = version ? version : "";
  return result;
}

EglContext::~EglContext() {
  if (t_currentId == id_) t_currentId = 0;
  if (context_) {
    // A context that is still current would only be marked for deletion by eglDestroyContext, so
    // it is released from this thread first. Another context that is current here is left alone.
    if (eglGetCurrentContext() == context_)
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  // The display stays initialised: other contexts of the process may still use it.
}

bool EglContext::MakeCurrent() {
  // The test against 0 keeps an object without an id from matching a thread that has no context
  // recorded.
  if (t_currentId == id_ && id_ != 0) return true;
  // The record can be behind EGL's own state, so EGL is asked before switching. If the switch
  // fails, the record keeps its old value.
  if (eglGetCurrentContext() != context_ &&
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) != EGL_TRUE)
    return false;
  t_currentId = id_;
  return true;
}

}  // namespace plat::gfx
