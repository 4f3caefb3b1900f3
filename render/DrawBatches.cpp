// Drawing of committed batches: geometry batches in state order, the transparent batch farthest
// first, and the placed mesh instances.
#include <utility>

#include "render/AlphaBatch.h"
#include "render/CullBounds.h"
#include "render/D3DEnvironment.h"
#include "render/InstanceBatch.h"
#include "render/MeshObject.h"
#include "render/PrimitiveGroup.h"
#include "render/RenderBatch.h"
#include "render/RenderState.h"
#include "render/SceneVertex.h"

namespace {

// Binds what every group of a batch draws from. Returns whether the depth bias was changed.
bool BindBatch(IDirect3DDevice8* device, const CRenderBatch& batch)
{
    device->SetVertexShader(batch.m_fvf);
    device->SetStreamSource(0, batch.m_vertexBuffer, sizeof(SceneVertex));
    if (batch.m_indexBuffer)
        device->SetIndices(batch.m_indexBuffer, 0);
    if (batch.m_depthBias != 1) {
        device->SetRenderState(D3DRS_ZBIAS, static_cast<DWORD>(batch.m_depthBias));
        return true;
    }
    return false;
}

bool Visible(const CPrimitiveGroup& group, const CD3DEnvironment& environment)
{
    return !group.m_bounds || group.m_bounds->IsVisible(environment) != 0;
}

// The transparent batch's heap: a binary max-heap on the groups' sort keys. A new element rises
// while its parent's key is strictly smaller, so equal keys keep the order of insertion where
// the heap's shape allows.
void HeapPush(std::vector<CPrimitiveGroup*>& heap, CPrimitiveGroup* group)
{
    heap.push_back(group);
    size_t i = heap.size() - 1;
    while (i > 0) {
        const size_t parent = (i - 1) / 2;
        if (!(heap[parent]->m_sortKey < heap[i]->m_sortKey))
            break;
        std::swap(heap[parent], heap[i]);
        i = parent;
    }
}

CPrimitiveGroup* HeapPop(std::vector<CPrimitiveGroup*>& heap)
{
    CPrimitiveGroup* top = heap.front();
    heap.front() = heap.back();
    heap.pop_back();
    size_t i = 0;
    const size_t n = heap.size();
    for (;;) {
        const size_t left = 2 * i + 1, right = left + 1;
        size_t largest = i;
        if (left < n && heap[largest]->m_sortKey < heap[left]->m_sortKey)
            largest = left;
        if (right < n && heap[largest]->m_sortKey < heap[right]->m_sortKey)
            largest = right;
        if (largest == i)
            break;
        std::swap(heap[i], heap[largest]);
        i = largest;
    }
    return top;
}

} // namespace

void CPrimitiveGroup::SelectState(CD3DEnvironment* environment, CRenderState* state)
{
    if (state && state != environment->m_currentState) {
        state->Apply(environment->m_device, environment->m_currentState, false);
        environment->m_currentState = state;
    }
}

HRESULT CPrimitiveGroup::Draw(CD3DEnvironment* environment, CRenderBatch*)
{
    SelectState(environment, m_state);
    return environment->m_device->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(m_type & 7), m_start,
                                                m_primitiveCount);
}

HRESULT CIndexedPrimitiveGroup::Draw(CD3DEnvironment* environment, CRenderBatch* batch)
{
    SelectState(environment, m_state);
    IDirect3DDevice8* device = environment->m_device;
    const auto type = static_cast<D3DPRIMITIVETYPE>(m_type & 7);
    if (m_rebase) {
        device->SetIndices(batch->m_indexBuffer, m_minIndex);
        return device->DrawIndexedPrimitive(type, 0, m_vertexCount, m_start, m_primitiveCount);
    }
    // Every group uses its own base: one left behind by a rebased group would shift the indices.
    device->SetIndices(batch->m_indexBuffer, 0);
    return device->DrawIndexedPrimitive(type, m_minIndex, m_vertexCount, m_start, m_primitiveCount);
}

HRESULT CRenderBatch::Draw()
{
    CD3DEnvironment* env = m_environment;
    IDirect3DDevice8* device = env ? env->m_device : nullptr;
    if (!device || !m_vertexBuffer)
        return D3D_OK; // an empty batch (never committed, or refused by the device) draws nothing
    if ((m_flags & kSphereCulled) && !env->IsSphereVisible(m_sphereCentre, m_sphereRadius))
        return D3D_OK;
    const bool twoSided = (m_flags & kTwoSided) != 0;
    if (twoSided)
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const bool biased = BindBatch(device, *this);

    HRESULT result = D3D_OK;
    for (const auto& group : m_groups) {
        if (!Visible(*group, *env))
            continue;
        result = group->Draw(env, this);
        if (result != D3D_OK)
            break;
    }
    // Put back what the batch changed even after a failed draw, so that the rest of the frame is
    // not drawn two-sided or with this batch's bias.
    if (twoSided)
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    if (biased)
        device->SetRenderState(D3DRS_ZBIAS, 1);
    return result;
}

HRESULT CAlphaBatch::DrawSorted()
{
    CD3DEnvironment* env = m_environment;
    IDirect3DDevice8* device = env ? env->m_device : nullptr;
    // Groups left from a frame whose drawing failed would be drawn twice.
    m_visibleHeap.clear();
    if (!device || !m_vertexBuffer)
        return D3D_OK;
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const bool biased = BindBatch(device, *this);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);

    for (const auto& group : m_groups) {
        if (!group->m_bounds || !group->m_bounds->IsVisible(*env))
            continue;
        group->m_sortKey = group->m_bounds->Distance(env->m_eye);
        HeapPush(m_visibleHeap, group.get());
    }

    // A billboard's picture (a tree) fills its texture from edge to edge: wrapped addressing would
    // filter the trunk's bottom row into the top edge, a grey dash over the crown. Billboards are
    // drawn with clamped addressing, everything else with the addressing the frame set.
    DWORD addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP;
    device->GetTextureStageState(0, D3DTSS_ADDRESSU, &addressU);
    device->GetTextureStageState(0, D3DTSS_ADDRESSV, &addressV);
    auto setAddressing = [device](DWORD u, DWORD v) {
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, u);
        device->SetTextureStageState(0, D3DTSS_ADDRESSV, v);
    };

    HRESULT result = D3D_OK;
    bool billboardSet = false;
    while (!m_visibleHeap.empty()) {
        CPrimitiveGroup* group = HeapPop(m_visibleHeap);
        D3DXVECTOR3 position;
        if (m_billboardMatrix && group->m_bounds->GetBillboardPosition(&position)) {
            D3DXMATRIX billboard = *m_billboardMatrix;
            billboard._41 = position.x;
            billboard._42 = position.y;
            billboard._43 = position.z;
            device->SetTransform(D3DTS_WORLD, &billboard);
            if (!billboardSet)
                setAddressing(D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
            billboardSet = true;
        } else if (billboardSet) {
            device->SetTransform(D3DTS_WORLD, &env->m_world);
            setAddressing(addressU, addressV);
            billboardSet = false;
        }
        result = group->Draw(env, this);
        if (result != D3D_OK)
            break;
    }
    m_visibleHeap.clear();
    if (billboardSet)
        setAddressing(addressU, addressV);

    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    if (biased)
        device->SetRenderState(D3DRS_ZBIAS, 1);
    device->SetTransform(D3DTS_WORLD, &env->m_world);
    D3DXMatrixMultiply(&env->m_worldView, &env->m_world, &env->m_view);
    return result;
}

HRESULT CInstanceBatch::DrawInstances()
{
    CD3DEnvironment* env = m_environment;
    IDirect3DDevice8* device = env ? env->m_device : nullptr;
    if (!device)
        return D3D_OK;
    HRESULT result = D3D_OK;
    for (const MeshInstance& instance : m_instances) {
        D3DXMatrixMultiply(&env->m_worldView, &instance.world, &env->m_view);
        if (!env->IsSphereVisible(instance.mesh->m_sphereCentre, instance.mesh->m_sphereRadius))
            continue;
        device->SetTransform(D3DTS_WORLD, &instance.world);
        result = instance.mesh->Render(env, instance.colour1, instance.colour2, instance.colour3);
        if (result != D3D_OK)
            break;
    }
    device->SetTransform(D3DTS_WORLD, &env->m_world);
    D3DXMatrixMultiply(&env->m_worldView, &env->m_world, &env->m_view);
    return result;
}
