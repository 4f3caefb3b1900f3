/*
 * Times the matrix, vertex and sphere culling helpers on small in-memory inputs. Placement
 * supplies a combined rotation and translation to the matrix and vertex cases. Inputs are prepared
 * before each timed loop, and results go to DoNotOptimize so the work is kept.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "render/CullBounds.h"
#include "render/MatrixHelpers.h"
#include "render/MatrixStack.h"

namespace {

D3DXMATRIX Placement() {
  D3DXMATRIX r, t, m;
  MatrixRotationY(&r, 0.7f);
  MatrixTranslation(&t, 100, 20, -30);
  return *MatrixMultiply(&m, &t, &r);
}

void BM_MatrixMultiply(benchmark::State& state) {
  D3DXMATRIX a = Placement(), b;
  MatrixRotationZ(&b, 0.01f);
  for (auto _ : state) {
    // The result feeds the next multiply, so the calls form a dependent chain, with the output
    // overwriting an input. Multiplying by a pure rotation keeps the values from growing.
    MatrixMultiply(&a, &a, &b);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_MatrixMultiply);

void BM_MatrixInverse(benchmark::State& state) {
  const D3DXMATRIX m = Placement();
  D3DXMATRIX inv;
  for (auto _ : state) {
    MatrixInverse(&inv, &m);
    benchmark::DoNotOptimize(inv);
  }
}
BENCHMARK(BM_MatrixInverse);

// One cross-section ring of a track piece.
void BM_TransformVertices(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<SceneVertex> in(static_cast<size_t>(n)), out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const D3DXVECTOR3 p(float(i), 1.0f, 2.0f), normal(0.0f, 1.0f, float(i));
    MakeVertex(&in[size_t(i)], &p, &normal, 0.0f, 0.0f);
  }
  const D3DXMATRIX m = Placement();
  for (auto _ : state) {
    TransformVertices(n, out.data(), in.data(), &m);
    benchmark::DoNotOptimize(out.data());
  }
  // Reports vertices per second, making the 16 and 256 sizes comparable.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TransformVertices)->Arg(16)->Arg(256);

void BM_SphereBoundsIsVisible(benchmark::State& state) {
  CCullCamera camera;
  camera.SetProjection(1024, 768);
  D3DXPlaneFromPointNormal(&camera.m_eyePlane, &camera.m_eye, &camera.m_viewDirection);
  std::vector<CSphereBounds> spheres;
  // A grid of 64 columns by 16 rows: sphere 65 lands at x = -1240, z = -50.
  for (int i = 0; i < 1024; ++i) spheres.emplace_back(float(i % 64) * 40 - 1280, 0.0f, float(i / 64) * 150 - 200, 12.0f);
  for (auto _ : state) {
    int visible = 0;
    // Summing the answers makes every test count towards the result.
    for (const CSphereBounds& s : spheres) visible += s.IsVisible(camera);
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(spheres.size()));
}
BENCHMARK(BM_SphereBoundsIsVisible);

}  // namespace

BENCHMARK_MAIN();
