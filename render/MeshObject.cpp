#include "render/MeshObject.h"

CMeshObject::~CMeshObject() = default;

void CMeshObject::InvalidateDeviceObjects() {}

void CMeshObject::DestroyWithRoles() {}
