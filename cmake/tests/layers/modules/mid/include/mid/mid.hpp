#pragma once
// A module beside the highest one, in its layer.
