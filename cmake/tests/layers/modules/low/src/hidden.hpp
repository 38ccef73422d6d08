#pragma once
// A header of the lowest module that is not in its include folder.
