/*
 * Maps transform types to array slots, supplies matrix helpers, fills a DeviceState with its
 * starting values and builds the masks for predefined state blocks. PredefinedMask chooses which
 * items a block covers but copies no values. A StateBlock releases the references in its values
 * when it is destroyed, so those pointers need counts of their own.
 */
#include "platform/gfx/DeviceState.h"

#include <cstring>

namespace plat::gfx {

// Packs the sparse type numbers into 0 to 25: view, projection, eight texture matrices at 2 to 9,
// then the sixteen types from 256 at 10 to 25. So 259 gives 13, while 272 is past the end and
// gives -1, which callers must test before indexing.
int TransformSlot(D3DTRANSFORMSTATETYPE state) {
  const uint32_t s = state;
  if (s == D3DTS_VIEW) return 0;
  if (s == D3DTS_PROJECTION) return 1;
  if (s >= D3DTS_TEXTURE0 && s <= D3DTS_TEXTURE7) return int(2 + s - D3DTS_TEXTURE0);
  if (s >= 256 && s < 256 + (kTransformSlots - 10)) return int(10 + s - 256);
  return -1;
}

// Inverse of TransformSlot for slots 0 to 25. The slot is not checked, so a -1 must not be passed
// on.
D3DTRANSFORMSTATETYPE TransformOfSlot(int slot) {
  if (slot == 0) return D3DTS_VIEW;
  if (slot == 1) return D3DTS_PROJECTION;
  if (slot < 10) return static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + uint32_t(slot - 2));
  return static_cast<D3DTRANSFORMSTATETYPE>(256 + uint32_t(slot - 10));
}

D3DMATRIX IdentityMatrix() {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof m);
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b) {
  // Each element is row i of a times column j of b. With a scaling by 2 and b moving x by 5 (held
  // in its fourth row), the product takes x = 1 to 1 * 2 + 5 = 7.
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

namespace {
// Render states are DWORDs, so float settings are stored as their bit pattern: 1.0f becomes
// 0x3F800000, where a numeric cast would store 1.
inline DWORD F2D(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}
}  // namespace

void DeviceState::SetDefaults(bool zEnable, UINT width, UINT height) {
  // Clearing first means that each state not named below starts at 0. States index the array
  // directly by their Direct3D number.
  renderStates.fill(0);
  auto rs = [&](D3DRENDERSTATETYPE s, DWORD v) { renderStates[s] = v; };
  rs(D3DRS_ZENABLE, zEnable ? D3DZB_TRUE : D3DZB_FALSE);
  rs(D3DRS_FILLMODE, D3DFILL_SOLID);
  rs(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  rs(D3DRS_ZWRITEENABLE, TRUE);
  rs(D3DRS_ALPHATESTENABLE, FALSE);
  rs(D3DRS_LASTPIXEL, TRUE);
  rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
  rs(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  rs(D3DRS_CULLMODE, D3DCULL_CCW);
  rs(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  rs(D3DRS_ALPHAREF, 0);
  rs(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  rs(D3DRS_FOGCOLOR, 0);
  rs(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  rs(D3DRS_FOGSTART, F2D(0.0f));
  rs(D3DRS_FOGEND, F2D(1.0f));
  rs(D3DRS_FOGDENSITY, F2D(1.0f));
  rs(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
  rs(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
  rs(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  rs(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  rs(D3DRS_STENCILMASK, 0xFFFFFFFFu);
  rs(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
  rs(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
  rs(D3DRS_CLIPPING, TRUE);
  rs(D3DRS_LIGHTING, TRUE);
  rs(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
  rs(D3DRS_COLORVERTEX, TRUE);
  rs(D3DRS_LOCALVIEWER, TRUE);
  rs(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  rs(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2);
  rs(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
  rs(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
  rs(D3DRS_POINTSIZE, F2D(1.0f));
  rs(D3DRS_POINTSIZE_MIN, F2D(0.0f));
  rs(D3DRS_POINTSIZE_MAX, F2D(64.0f));
  rs(D3DRS_POINTSCALE_A, F2D(1.0f));
  rs(D3DRS_MULTISAMPLEANTIALIAS, TRUE);
  rs(D3DRS_MULTISAMPLEMASK, 0xFFFFFFFFu);
  rs(D3DRS_PATCHSEGMENTS, F2D(1.0f));
  rs(D3DRS_COLORWRITEENABLE, 0xF);
  rs(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  rs(D3DRS_POSITIONORDER, 3);  // cubic
  rs(D3DRS_NORMALORDER, 1);    // linear

  for (uint32_t s = 0; s < kTextureStageCount; ++s) {
    auto& st = stageStates[s];
    st.fill(0);
    // Only stage 0 starts active, multiplying the texture by the current colour; D3DTOP_DISABLE at
    // stage 1 ends the chain there.
    st[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    st[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    st[D3DTSS_TEXCOORDINDEX] = s;
    st[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    st[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    st[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    st[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    st[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    st[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    st[D3DTSS_MAXANISOTROPY] = 1;
    st[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    st[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    st[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    st[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  for (auto& m : transforms) m = IdentityMatrix();
  material = D3DMATERIAL8{};
  lights.clear();
  viewport = D3DVIEWPORT8{0, 0, width, height, 0.0f, 1.0f};
  for (auto& p : clipPlanes) p = {0, 0, 0, 0};
  // The textures, stream and indices pointers are not reset here, because they hold counted
  // references and overwriting them would lose the Release they are owed.
  fvf = 0;
  stride = 0;
  baseVertex = 0;
}

// Pairs with the references taken through Assign. A plain copy of a block would duplicate the
// pointers without new counts and release them twice.
StateBlock::~StateBlock() {
  for (auto& t : values.textures)
    if (t) t->Release();
  if (values.stream) values.stream->Release();
  if (values.indices) values.indices->Release();
}

namespace {

// Some states, such as D3DRS_SHADEMODE and D3DRS_FOGSTART, are both here and in the vertex list,
// so either kind of block holds them.
constexpr D3DRENDERSTATETYPE kPixelRenderStates[] = {
    D3DRS_ZENABLE,          D3DRS_FILLMODE,         D3DRS_SHADEMODE,     D3DRS_LINEPATTERN,
    D3DRS_ZWRITEENABLE,     D3DRS_ALPHATESTENABLE,  D3DRS_LASTPIXEL,     D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,        D3DRS_ZFUNC,            D3DRS_ALPHAREF,      D3DRS_ALPHAFUNC,
    D3DRS_DITHERENABLE,     D3DRS_FOGSTART,         D3DRS_FOGEND,        D3DRS_FOGDENSITY,
    D3DRS_ALPHABLENDENABLE, D3DRS_ZBIAS,            D3DRS_STENCILENABLE, D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL,     D3DRS_STENCILPASS,      D3DRS_STENCILFUNC,   D3DRS_STENCILREF,
    D3DRS_STENCILMASK,      D3DRS_STENCILWRITEMASK, D3DRS_TEXTUREFACTOR, D3DRS_WRAP0,
    D3DRS_WRAP1,            D3DRS_WRAP2,            D3DRS_WRAP3,         D3DRS_WRAP4,
    D3DRS_WRAP5,            D3DRS_WRAP6,            D3DRS_WRAP7,         D3DRS_COLORWRITEENABLE,
    D3DRS_BLENDOP,
};

// States in neither list, such as D3DRS_POSITIONORDER, enter a predefined mask only with
// D3DSBT_ALL.
constexpr D3DRENDERSTATETYPE kVertexRenderStates[] = {
    D3DRS_SHADEMODE,
    D3DRS_SPECULARENABLE,
    D3DRS_CULLMODE,
    D3DRS_FOGENABLE,
    D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_RANGEFOGENABLE,
    D3DRS_AMBIENT,
    D3DRS_COLORVERTEX,
    D3DRS_FOGVERTEXMODE,
    D3DRS_CLIPPING,
    D3DRS_LIGHTING,
    D3DRS_NORMALIZENORMALS,
    D3DRS_LOCALVIEWER,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_VERTEXBLEND,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_SOFTWAREVERTEXPROCESSING,
    D3DRS_POINTSIZE,
    D3DRS_POINTSIZE_MIN,
    D3DRS_POINTSPRITEENABLE,
    D3DRS_POINTSCALEENABLE,
    D3DRS_POINTSCALE_A,
    D3DRS_POINTSCALE_B,
    D3DRS_POINTSCALE_C,
    D3DRS_MULTISAMPLEANTIALIAS,
    D3DRS_MULTISAMPLEMASK,
    D3DRS_PATCHEDGESTYLE,
    D3DRS_PATCHSEGMENTS,
    D3DRS_POINTSIZE_MAX,
    D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_TWEENFACTOR,
};

}  // namespace

// The items Direct3D 8 puts in its predefined state blocks: all state; the pixel-processing states
// (pixel render states, the stage states other than coordinate index and transform flags); or
// the vertex-processing states (vertex render states, those two stage states, the lights and the
// vertex format).
StateMask PredefinedMask(D3DSTATEBLOCKTYPE type, const DeviceState& state) {
  StateMask m;
  // D3DSBT_ALL turns on pixel and vertex too, so the shared code further down adds its stage
  // states, lights and vertex format. A type that matches none of the three returns an empty mask.
  const bool all = type == D3DSBT_ALL;
  const bool pixel = all || type == D3DSBT_PIXELSTATE;
  const bool vertex = all || type == D3DSBT_VERTEXSTATE;
  if (all) {
    for (uint32_t i = 0; i < kRenderStateCount; ++i) m.renderStates.set(i);
    m.textures.set();
    m.transforms.set();
    m.material = true;
    m.viewport = true;
    m.clipPlanes.set();
    m.stream = true;
    m.indices = true;
  } else {
    if (pixel)
      for (auto s : kPixelRenderStates) m.renderStates.set(s);
    if (vertex)
      for (auto s : kVertexRenderStates) m.renderStates.set(s);
  }
  for (uint32_t st = 0; st < kTextureStageCount; ++st)
    for (uint32_t i = 1; i < kStageStateCount; ++i) {
      if (i == 12) continue;  // no such stage state
      const bool vertexState = i == D3DTSS_TEXCOORDINDEX || i == D3DTSS_TEXTURETRANSFORMFLAGS;
      if ((vertexState && vertex) || (!vertexState && pixel)) m.stageStates[st].set(i);
    }
  if (vertex) {
    m.fvf = true;
    // Takes only the lights that exist in `state` now; one created later is not in the mask. Both
    // flags are set, so the light's values and its enable switch are covered.
    for (const auto& [index, slot] : state.lights) m.lights[index] = {true, true};
  }
  return m;
}

}  // namespace plat::gfx
