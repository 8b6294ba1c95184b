// Topology of the psi point cloud: Betti numbers and merge scales.
#pragma once
