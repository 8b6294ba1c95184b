// Topology of the psi point cloud: Betti numbers and single-linkage merge scales.
#pragma once

#include "velmorin_topology/betti.h"
#include "velmorin_topology/linkage.h"
#include "velmorin_topology/point_cloud.h"
#include "velmorin_topology/union_find.h"
