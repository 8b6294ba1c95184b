// Phase-diagram sweeps over the world parameters.
#pragma once
