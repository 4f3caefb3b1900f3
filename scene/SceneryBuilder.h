#pragma once
// The document's scenery items made drawable, once per device: models become mesh instances, trees
// camera-facing quads in the transparent batch, and bases, walls and roofs scaled copies of the
// three built-in shapes in the "Scenery" batch, all drawn with one shared index buffer.
#include <functional>
#include <memory>
#include <string>

class CAlphaBatch;
class CD3DEnvironment;
class CGeometryBatch;
class CInstanceBatch;
class CMeshObject;
class CMovakDoc;

// One tree object's quad in the transparent batch, shared by all its items.
struct TreeQuad {
    float x, y, z;  // centre, relative to the item's position
    float radius;
    int firstVertex;  // the quad's first vertex in the transparent batch
};

// The batches the scenery goes into.
struct SceneryBatches {
    CGeometryBatch* scenery = nullptr;  // "Scenery": bases, walls and roofs
    CAlphaBatch* alpha = nullptr;       // "AlphaMesh": trees
    CInstanceBatch* instances = nullptr;  // models
};

// Loads a scenery model by its file name; null when it cannot be loaded.
using SceneryMeshLoader = std::function<std::unique_ptr<CMeshObject>(const std::string& fileName)>;

// The model file of an object id (eight characters, blank-padded): the id without its trailing
// blanks, followed by ".x".
std::string SceneryModelFileName(const char (&id)[8]);

// A scenery mesh loaded from the "InstallDir" file or the resource of that name and put on the
// environment's device; null when either step fails.
std::unique_ptr<CMeshObject> LoadSceneryMesh(CD3DEnvironment& environment, const std::string& fileName);

// Builds the scenery of the document into the batches; nothing when hideScenery is set. A model
// that cannot be loaded leaves its items out; a buffer the device refuses leaves out the shapes.
// The alpha batch is committed by the caller, with the rest of the transparent geometry.
void BuildScenery(CD3DEnvironment& environment, const CMovakDoc& doc, bool hideScenery,
                  const SceneryBatches& batches, const SceneryMeshLoader& loadMesh);
