#pragma once
// The fixture's lowest module.
