#pragma once
// The park's guests in the first edition: every guest record of the park image that stands
// somewhere to be seen becomes a placed copy of a small figure ("peep.x", or "peepballoon.x" for a
// guest holding a balloon), drawn after the rides and before the transparent geometry.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/D3D8.h"
#include "platform/gfx/D3DX8Math.h"

class CE1Doc;
class CE1Environment;
class CMeshObject;

namespace e1scene {

// Where the guest records lie in a first-game image, and their shape.
constexpr size_t kGuestRecords = 0x60014;
constexpr size_t kGuestRecordBytes = 256;
constexpr int kGuestCount = 5000;
// Material rows the figure's body and trim subsets are drawn with.
constexpr int kGuestBodyMaterial = 65;
constexpr int kGuestTrimMaterial = 66;

// Which figure a guest record is drawn as.
enum class GuestMesh { None, Peep, Balloon };

// The figure of one 256-byte guest record: None for a record that is not a guest in the park, one
// whose mesh selector or state shows nothing, whose direction is out of range or who stands off
// the map.
GuestMesh ClassifyGuest(const uint8_t* record);
// The guest's world matrix: turned to its quarter of the compass, standing at its position.
D3DXMATRIX GuestWorld(const uint8_t* record);

// One placed guest; a null mesh is not drawn.
struct PeepInstance {
    CMeshObject* mesh = nullptr;
    D3DXMATRIX world;
};

// Loads a model by its file name; null when it cannot be loaded.
using PeepMeshLoader = std::function<std::unique_ptr<CMeshObject>(const std::string& fileName)>;

// The ride view's guest list and the two guest models, which it owns.
class CE1Peeps {
public:
    CE1Peeps();
    ~CE1Peeps();
    CE1Peeps(const CE1Peeps&) = delete;
    CE1Peeps& operator=(const CE1Peeps&) = delete;

    // Once per scene build: empties the list; unless hidePeople ("Hide People") is set, loads the
    // two models (a missing balloon model falls back to "peep.x") and places every guest.
    void BuildPeeps(const CE1Doc& doc, bool hidePeople, const PeepMeshLoader& load);
    // As above, the models loaded from "InstallDir" or the resources onto the environment's device.
    void BuildPeeps(const CE1Doc& doc, bool hidePeople, CE1Environment& environment);
    // Appends one instance and returns its index.
    int AddPeepInstance(const PeepInstance& instance);

    // Draws each guest whose model sphere may be seen, with its world matrix and the guest colour
    // rows; afterwards the environment's world matrix is the world transform again and the
    // environment's state cache is reset (the model set device states of its own). The first
    // failing draw's result ends the list.
    HRESULT Draw(CE1Environment& environment) const;

    // Empties the list and destroys both models (device loss and teardown).
    void Release();

    const std::vector<PeepInstance>& Instances() const { return m_instances; }

private:
    std::vector<PeepInstance> m_instances;
    std::unique_ptr<CMeshObject> m_peep;
    std::unique_ptr<CMeshObject> m_balloon;
};

}  // namespace e1scene
