/*
 * Exercises the Direct3D 8 device that records its calls: initial states, argument checks, state
 * blocks, the call and draw logs, injected failures and read-back. Most tests create their own
 * device, set state through the public interface and then judge the HRESULTs, the states read back
 * or the recorded draws. Reference counts are part of what is tested, so resources are unbound
 * before their final Release, which has to return 0 where it is checked. The helpers at the top
 * read one state each and report a failed read without ending the test.
 */
#include "platform/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>

using plat::gfx::RecordingDevice;

namespace {

// Lets a unique_ptr own a reference-counted device: the end of scope calls Release rather than
// delete. This also covers the early return of a failed ASSERT.
struct DeviceDeleter {
  void operator()(RecordingDevice* d) const { d->Release(); }
};
using DevicePtr = std::unique_ptr<RecordingDevice, DeviceDeleter>;

// Starts from a marker value, so a getter that returns D3D_OK without writing its output shows up
// as 0xDEADBEEF in the caller's comparison. It uses EXPECT because ASSERT needs a function that
// returns void.
DWORD Rs(IDirect3DDevice8* d, D3DRENDERSTATETYPE s) {
  DWORD v = 0xDEADBEEF;
  EXPECT_EQ(d->GetRenderState(s, &v), D3D_OK);
  return v;
}
// Works like Rs, but for one texture stage; the marker again exposes an output that was not
// written.
DWORD Tss(IDirect3DDevice8* d, DWORD stage, D3DTEXTURESTAGESTATETYPE s) {
  DWORD v = 0xDEADBEEF;
  EXPECT_EQ(d->GetTextureStageState(stage, s, &v), D3D_OK);
  return v;
}
// Float-valued render states travel as the raw bits of the float in a DWORD, so 1.0f is expected
// as 0x3F800000, not as 1. The memcpy avoids reading a float through a pointer of another type.
DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

}  // namespace

TEST(DeviceState, StartsWithDirect3DInitialValues) {
  DevicePtr dev(RecordingDevice::Create(64, 48));
  struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } const cases[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},          {D3DRS_ZWRITEENABLE, TRUE},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},       {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_CULLMODE, D3DCULL_CCW},        {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_LIGHTING, TRUE},               {D3DRS_AMBIENT, 0},
      {D3DRS_COLORVERTEX, TRUE},            {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
      {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
      {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_FOGEND, FloatBits(1.0f)},      {D3DRS_FOGDENSITY, FloatBits(1.0f)},
      {D3DRS_POINTSIZE, FloatBits(1.0f)},   {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
      {D3DRS_ZBIAS, 0},                     {D3DRS_CLIPPING, TRUE},
  };
  // The state number goes into the message, since every case fails on this same line.
  for (const auto& c : cases) EXPECT_EQ(Rs(dev.get(), c.state), c.value) << "state " << c.state;
  // Stage 0 starts enabled and stage 1 disabled, so texturing begins as a single stage.
  EXPECT_EQ(Tss(dev.get(), 0, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
  EXPECT_EQ(Tss(dev.get(), 0, D3DTSS_ALPHAOP), DWORD(D3DTOP_SELECTARG1));
  EXPECT_EQ(Tss(dev.get(), 1, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
  // The initial coordinate index of a stage is its own number, which is why stage 3 is asked: a
  // table filled with zeros would pass for stage 0.
  EXPECT_EQ(Tss(dev.get(), 3, D3DTSS_TEXCOORDINDEX), 3u);
  EXPECT_EQ(Tss(dev.get(), 0, D3DTSS_COLORARG1), D3DTA_TEXTURE);
  EXPECT_EQ(Tss(dev.get(), 0, D3DTSS_MAGFILTER), DWORD(D3DTEXF_POINT));
  // The viewport starts as the whole back buffer, hence the 64 x 48 given to Create.
  D3DVIEWPORT8 vp{};
  ASSERT_EQ(dev->GetViewport(&vp), D3D_OK);
  EXPECT_EQ(vp.Width, 64u);
  EXPECT_EQ(vp.Height, 48u);
  EXPECT_EQ(vp.MaxZ, 1.0f);
}

TEST(DeviceState, RefusesOutOfRangeArguments) {
  DevicePtr dev(RecordingDevice::Create(64, 48));
  EXPECT_EQ(dev->SetRenderState(D3DRENDERSTATETYPE(500), 1), D3DERR_INVALIDCALL);
  // Stages run from 0 to 7, so 8 is the first one out of range.
  EXPECT_EQ(dev->SetTextureStageState(8, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
  // A null texture is a valid way to unbind, so it is the stage number that gets this call
  // refused.
  EXPECT_EQ(dev->SetTexture(9, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(dev->SetTransform(D3DTRANSFORMSTATETYPE(5), nullptr), D3DERR_INVALIDCALL);
  // One pixel wider than the 64-pixel target; the height of 48 still fits, so the width alone
  // causes the refusal.
  const D3DVIEWPORT8 tooWide{0, 0, 65, 48, 0, 1};
  EXPECT_EQ(dev->SetViewport(&tooWide), D3DERR_INVALIDCALL);
  EXPECT_EQ(dev->SetVertexShader(0), D3DERR_INVALIDCALL);
}

// Between BeginStateBlock and EndStateBlock the setters write into the block instead of the
// device. The test reads both states before the apply, when they must still hold their initial
// values, and after it, when they must hold the recorded ones.
TEST(StateBlock, RecordingLeavesDeviceStateAlone) {
  DevicePtr dev(RecordingDevice::Create());
  ASSERT_EQ(dev->BeginStateBlock(), D3D_OK);
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  DWORD token = 0;
  ASSERT_EQ(dev->EndStateBlock(&token), D3D_OK);
  EXPECT_NE(token, 0u);
  EXPECT_EQ(Rs(dev.get(), D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
  EXPECT_EQ(Tss(dev.get(), 0, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
  ASSERT_EQ(dev->ApplyStateBlock(token), D3D_OK);
  EXPECT_EQ(Rs(dev.get(), D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
  EXPECT_EQ(Tss(dev.get(), 0, D3DTSS_COLOROP), DWORD(D3DTOP_SELECTARG2));
  EXPECT_EQ(dev->DeleteStateBlock(token), D3D_OK);
  // A deleted token has to be refused rather than applied again.
  EXPECT_EQ(dev->ApplyStateBlock(token), D3DERR_INVALIDCALL);
}

// The heads-up font's pattern: two blocks of one mask, capture the caller's state into the first,
// apply the second, draw, apply the first. The caller's states come back; the vertex format and
// stream, which neither block holds, stay as the drawing left them.
TEST(StateBlock, CaptureAndApplyRestoreExactlyTheRecordedSet) {
  DevicePtr dev(RecordingDevice::Create());
  IDirect3DTexture8* glyphs = nullptr;
  ASSERT_EQ(dev->CreateTexture(16, 16, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &glyphs), D3D_OK);
  DWORD blocks[2] = {};
  // Both blocks record the same set of states. That is what lets the first one save everything the
  // second overwrites.
  for (DWORD& token : blocks) {
    dev->BeginStateBlock();
    dev->SetTexture(0, glyphs);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    ASSERT_EQ(dev->EndStateBlock(&token), D3D_OK);
  }
  IDirect3DTexture8* scene = nullptr;
  ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &scene), D3D_OK);
  dev->SetTexture(0, scene);
  dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  dev->SetRenderState(D3DRS_FOGENABLE, TRUE);  // not in the blocks

  // Capture replaces the values in the block but not its set of states. It has to come before the
  // apply below, or it would save the drawing states instead of the caller's.
  ASSERT_EQ(dev->CaptureStateBlock(blocks[0]), D3D_OK);
  ASSERT_EQ(dev->ApplyStateBlock(blocks[1]), D3D_OK);
  IDirect3DBaseTexture8* bound = nullptr;
  dev->GetTexture(0, &bound);
  EXPECT_EQ(bound, glyphs);
  // GetTexture adds a reference to what it returns. Without this release the counts at the end of
  // the test would not reach 0.
  SafeRelease(bound);
  EXPECT_EQ(Rs(dev.get(), D3DRS_ZENABLE), DWORD(FALSE));
  dev->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  ASSERT_EQ(dev->ApplyStateBlock(blocks[0]), D3D_OK);

  dev->GetTexture(0, &bound);
  EXPECT_EQ(bound, scene);
  SafeRelease(bound);
  // The caller never set this state, so what comes back is the device's initial value.
  EXPECT_EQ(Rs(dev.get(), D3DRS_ZENABLE), DWORD(D3DZB_TRUE));
  EXPECT_EQ(Rs(dev.get(), D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
  // Fog was turned on outside the blocks, so neither capture nor apply may touch it.
  EXPECT_EQ(Rs(dev.get(), D3DRS_FOGENABLE), DWORD(TRUE));
  EXPECT_EQ(Tss(dev.get(), 0, D3DTSS_MINFILTER), DWORD(D3DTEXF_LINEAR));
  DWORD fvf = 0;
  dev->GetVertexShader(&fvf);
  EXPECT_EQ(fvf, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);

  // The blocks hold references to the textures they name; deleting them gives them back.
  dev->SetTexture(0, nullptr);
  // After the capture this block refers to scene, while the other still refers to glyphs. Both
  // must go before the texture counts below can reach 0.
  dev->DeleteStateBlock(blocks[0]);
  dev->DeleteStateBlock(blocks[1]);
  EXPECT_EQ(glyphs->Release(), 0u);
  EXPECT_EQ(scene->Release(), 0u);
}

// The predefined blocks take their values at creation, before the two changes below. Applying the
// pixel block resets the alpha test but must leave lighting off; only the vertex block brings
// lighting back.
TEST(StateBlock, PredefinedBlocksCaptureTheirKind) {
  DevicePtr dev(RecordingDevice::Create());
  DWORD pixel = 0, vertex = 0;
  ASSERT_EQ(dev->CreateStateBlock(D3DSBT_PIXELSTATE, &pixel), D3D_OK);
  ASSERT_EQ(dev->CreateStateBlock(D3DSBT_VERTEXSTATE, &vertex), D3D_OK);
  dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);  // pixel state
  dev->SetRenderState(D3DRS_LIGHTING, FALSE);        // vertex state
  dev->ApplyStateBlock(pixel);
  EXPECT_EQ(Rs(dev.get(), D3DRS_ALPHATESTENABLE), DWORD(FALSE));
  EXPECT_EQ(Rs(dev.get(), D3DRS_LIGHTING), DWORD(FALSE));
  dev->ApplyStateBlock(vertex);
  EXPECT_EQ(Rs(dev.get(), D3DRS_LIGHTING), DWORD(TRUE));
}

TEST(RecordingDevice, LogsCallsWithArguments) {
  DevicePtr dev(RecordingDevice::Create());
  // Empties the log, so the size and indices below count only the two calls that follow.
  dev->ClearCalls();
  dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  ASSERT_EQ(dev->Calls().size(), 2u);
  EXPECT_EQ(dev->Calls()[0].op, "SetRenderState");
  // States are logged by number: D3DRS_ALPHABLENDENABLE is 27 and TRUE is 1. In the transcript
  // below, both D3DTSS_COLOROP and D3DTOP_DISABLE are 1.
  EXPECT_EQ(dev->Calls()[0].args, (std::vector<uint64_t>{27, 1}));
  EXPECT_EQ(dev->Transcript(), "SetRenderState(27, 1)\nSetTextureStageState(0, 1, 1)\n");
  EXPECT_EQ(dev->CountCalls("SetRenderState"), 1u);
}

TEST(RecordingDevice, IndexedDrawUsesItsBaseVertexAndChecksIndices) {
  DevicePtr dev(RecordingDevice::Create());
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  // Room for exactly 8 vertices of 32 bytes, numbered 0 to 7; the limits tested below follow from
  // this.
  ASSERT_EQ(dev->CreateVertexBuffer(8 * 32, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_MANAGED, &vb),
            D3D_OK);
  ASSERT_EQ(dev->CreateIndexBuffer(6 * 4, D3DUSAGE_WRITEONLY, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib),
            D3D_OK);
  BYTE* p = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
  const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  std::memcpy(p, idx, sizeof idx);
  ib->Unlock();
  dev->SetVertexShader(0x112);
  dev->SetStreamSource(0, vb, 32);
  // In Direct3D 8 the base vertex is set together with the index buffer, not passed to the draw
  // call.
  dev->SetIndices(ib, 4);
  // The largest index is 3, and 3 + 4 = 7 is the last vertex in the buffer, so this draw just
  // fits.
  EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
  ASSERT_EQ(dev->Draws().size(), 1u);
  EXPECT_EQ(dev->Draws()[0].request.baseVertex, 4);
  EXPECT_EQ(dev->Draws()[0].request.indexSize, 4u);
  // Base 5 makes index 3 name vertex 8, past the buffer's 8 vertices: refused, nothing drawn.
  dev->SetIndices(ib, 5);
  EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  // More indices than the buffer holds.
  dev->SetIndices(ib, 0);
  // Two triangles from index 3 need indices 3 to 8, but the buffer ends at 5.
  EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 2), D3DERR_INVALIDCALL);
  // A strip of 5 triangles has 7 vertices, so starting at 2 it reaches vertex 8. The next call,
  // with 4 triangles and 6 vertices, ends at 7 and fits.
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 5), D3DERR_INVALIDCALL);
  EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 4), D3D_OK);
  // Of the five draws only the two accepted ones are recorded.
  EXPECT_EQ(dev->Draws().size(), 2u);
  // The device holds references to bound buffers. They are unbound here so that the releases below
  // return 0.
  dev->SetStreamSource(0, nullptr, 0);
  dev->SetIndices(nullptr, 0);
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(ib->Release(), 0u);
}

// For n primitives the counts are n points, 2n for a line list, n + 1 for a line strip, 3n for a
// triangle list and n + 2 for a strip or fan; with n = 5 that gives 5, 10, 6, 15, 7 and 7.
TEST(RecordingDevice, VertexCountsFollowThePrimitiveType) {
  struct {
    D3DPRIMITIVETYPE type;
    UINT primitives, vertices;
  } const cases[] = {{D3DPT_POINTLIST, 5, 5},     {D3DPT_LINELIST, 5, 10},
                     {D3DPT_LINESTRIP, 5, 6},     {D3DPT_TRIANGLELIST, 5, 15},
                     {D3DPT_TRIANGLESTRIP, 5, 7}, {D3DPT_TRIANGLEFAN, 5, 7}};
  for (const auto& c : cases)
    EXPECT_EQ(plat::gfx::VertexCountOf(c.type, c.primitives), c.vertices) << c.type;
  EXPECT_EQ(plat::gfx::FvfVertexSize(0x112), 32u);
  EXPECT_EQ(plat::gfx::FvfVertexSize(0x144), 28u);
  // A position takes 12 bytes and one set of three texture coordinates another 12, against 8 for
  // the usual two.
  EXPECT_EQ(plat::gfx::FvfVertexSize(D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0)), 24u);
}

TEST(RecordingDevice, InjectedFailuresComeBackAndLeaveNoResource) {
  DevicePtr dev(RecordingDevice::Create());
  // With these arguments the first CreateVertexBuffer succeeds and the second fails with the given
  // code.
  dev->FailCalls("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY, 1, 1);
  IDirect3DVertexBuffer8* a = nullptr;
  IDirect3DVertexBuffer8* b = nullptr;
  EXPECT_EQ(dev->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &a), D3D_OK);
  EXPECT_EQ(dev->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &b), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(b, nullptr);
  // Only the buffer that was really made counts; the failed call must not raise the number, or the
  // Reset at the end would stay refused.
  EXPECT_EQ(dev->DefaultPoolResources(), 1);
  // Reset is refused while a default-pool resource lives, as Direct3D refuses it.
  D3DPRESENT_PARAMETERS pp = dev->PresentParameters();
  EXPECT_EQ(dev->Reset(&pp), D3DERR_INVALIDCALL);
  a->Release();
  EXPECT_EQ(dev->Reset(&pp), D3D_OK);
}

// Direct3D leaves stream 0 unbound after a draw from user memory. Code that goes on drawing from a
// buffer must therefore set its stream again.
TEST(RecordingDevice, UpDrawsUnbindStreamZero) {
  DevicePtr dev(RecordingDevice::Create());
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(3 * 28, 0, 0x144, D3DPOOL_MANAGED, &vb), D3D_OK);
  dev->SetVertexShader(0x144);
  dev->SetStreamSource(0, vb, 28);
  float verts[3 * 7] = {};
  EXPECT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, verts, 28), D3D_OK);
  // Both outputs start with values other than the expected ones, so a getter that wrote nothing
  // could not pass for an unbound stream.
  IDirect3DVertexBuffer8* bound = vb;
  UINT stride = 99;
  dev->GetStreamSource(0, &bound, &stride);
  EXPECT_EQ(bound, nullptr);
  // A count of 0 shows that the device dropped its own reference when the draw unbound the stream.
  EXPECT_EQ(vb->Release(), 0u);
}

TEST(RecordingDevice, ClearAndBackBufferReadBack) {
  DevicePtr dev(RecordingDevice::Create(4, 2));
  ASSERT_EQ(dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0),
            D3D_OK);
  IDirect3DSurface8* bb = nullptr;
  ASSERT_EQ(dev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb), D3D_OK);
  D3DLOCKED_RECT lr{};
  ASSERT_EQ(bb->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Four pixels of 4 bytes each make a row of 16 bytes.
  EXPECT_EQ(lr.Pitch, 16);
  const uint8_t* px = static_cast<const uint8_t*>(lr.pBits);
  // The colour 0xFF102030 lies in memory with its lowest byte first: blue 0x30, green 0x20, red
  // 0x10.
  EXPECT_EQ(px[0], 0x30);
  EXPECT_EQ(px[1], 0x20);
  EXPECT_EQ(px[2], 0x10);
  bb->UnlockRect();
  bb->Release();
}

TEST(ErrorString, NamesTheCodesAndUnknown) {
  EXPECT_STREQ(DXGetErrorString8(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
  EXPECT_STREQ(DXGetErrorString8(D3DERR_NOTAVAILABLE), "D3DERR_NOTAVAILABLE");
  EXPECT_STREQ(DXGetErrorString8(D3DERR_OUTOFVIDEOMEMORY), "D3DERR_OUTOFVIDEOMEMORY");
  EXPECT_STREQ(DXGetErrorString8(E_FAIL), "E_FAIL");
  EXPECT_STREQ(DXGetErrorString8(D3DXERR_INVALIDDATA), "D3DXERR_INVALIDDATA");
  EXPECT_STREQ(DXGetErrorString8(0x12345), "Unknown");
  // HRESULT is signed, so the codes are cast before comparing. Direct3D's codes share the upper
  // half 0x8876 and differ in the lower: 0x86C is 2156.
  EXPECT_EQ(uint32_t(D3DERR_INVALIDCALL), 0x8876086Cu);
  EXPECT_EQ(uint32_t(D3DERR_OUTOFVIDEOMEMORY), 0x8876017Cu);
  EXPECT_EQ(uint32_t(D3DERR_DEVICELOST), 0x88760868u);
}

// A resource of one device cannot be bound to another.
TEST(RecordingDevice, RefusesAnotherDevicesResources) {
  DevicePtr a(RecordingDevice::Create());
  DevicePtr b(RecordingDevice::Create());
  IDirect3DTexture8* tex = nullptr;
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(a->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
  ASSERT_EQ(a->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb), D3D_OK);
  ASSERT_EQ(a->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  EXPECT_EQ(b->SetTexture(0, tex), D3DERR_INVALIDCALL);
  EXPECT_EQ(b->SetStreamSource(0, vb, 32), D3DERR_INVALIDCALL);
  EXPECT_EQ(b->SetIndices(ib, 0), D3DERR_INVALIDCALL);
  // The same texture is accepted by the device that made it, so the refusals above come from
  // ownership and not from the resource.
  EXPECT_EQ(a->SetTexture(0, tex), D3D_OK);
  a->SetTexture(0, nullptr);
  // The refused calls on the other device must not have kept a reference either, or these counts
  // would stay above 0.
  EXPECT_EQ(tex->Release(), 0u);
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(ib->Release(), 0u);
}

// One index naming a vertex past the stream, at places inside and at the edges of the blocks that
// the index buffer keeps its largest indices for: a draw that holds it is refused, every draw
// beside it is made, also after the buffer's contents change.
TEST(RecordingDevice, IndexedDrawsAreCheckedAgainstTheRangeTheyDraw) {
  DevicePtr dev(RecordingDevice::Create());
  // Indices repeat 0 to 99 six times, so each valid vertex is named somewhere in the buffer.
  constexpr UINT kVertices = 100, kIndices = 600;
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(kVertices * 32, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_MANAGED, &vb), D3D_OK);
  ASSERT_EQ(dev->CreateIndexBuffer(kIndices * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  dev->SetVertexShader(0x112);
  dev->SetStreamSource(0, vb, 32);
  dev->SetIndices(ib, 0);
  // Rewrites the whole buffer, putting index 100, one past the last vertex, at position bad.
  // Passing kIndices writes no bad index, as the loop never gets there. The ASSERT leaves only
  // this lambda, not the test.
  auto fill = [&](UINT bad) {
    BYTE* p = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
    for (UINT i = 0; i < kIndices; ++i) {
      const uint16_t v = i == bad ? uint16_t(kVertices) : uint16_t(i % kVertices);
      std::memcpy(p + 2 * i, &v, 2);
    }
    ib->Unlock();
  };
  auto draw = [&](UINT start, UINT triangles) {
    return dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kVertices, start, triangles);
  };
  struct Case {
    UINT bad;  // where the index past the stream is
  };
  // Positions 0 and 599 are the ends of the buffer; 63, 64 and 191 lie next to multiples of 64,
  // and 130 lies between two of them.
  for (const Case c : {Case{0}, Case{63}, Case{64}, Case{130}, Case{191}, Case{599}}) {
    fill(c.bad);
    // Position 64, for example, belongs to the triangle at 63 to 65. Drawing 21 triangles from 0
    // stops just before it, and drawing 178 from index 66 starts just after it; both must succeed.
    const UINT first = c.bad / 3 * 3;  // the first index of its triangle
    EXPECT_EQ(draw(0, kIndices / 3), D3DERR_INVALIDCALL) << c.bad;
    EXPECT_EQ(draw(first, 1), D3DERR_INVALIDCALL) << c.bad;
    // A bad index in the first triangle has nothing before it to draw.
    if (first >= 3) {
      EXPECT_EQ(draw(0, first / 3), D3D_OK) << c.bad;
    }
    // For position 599 the triangle starts at 597 and ends the buffer, so no draw follows it.
    if (first + 3 < kIndices) {
      EXPECT_EQ(draw(first + 3, (kIndices - first - 3) / 3), D3D_OK) << c.bad;
    }
  }
  // Rewritten without the bad index, the whole buffer draws again.
  fill(kIndices);
  EXPECT_EQ(draw(0, kIndices / 3), D3D_OK);
  // A base vertex moves every index: now the largest one is past the stream.
  dev->SetIndices(ib, 1);
  // Index 99 with base 1 names vertex 100, which the stream does not have.
  EXPECT_EQ(draw(0, kIndices / 3), D3DERR_INVALIDCALL);
  // Index 98 with base 1 gives 99, the last vertex. The check must look at the drawn range, not at
  // the largest index of the whole buffer.
  EXPECT_EQ(draw(0, 33), D3D_OK);  // indices 0 to 98 only
  dev->SetStreamSource(0, nullptr, 0);
  dev->SetIndices(nullptr, 0);
  vb->Release();
  ib->Release();
}
