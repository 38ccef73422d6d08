#pragma once
// The trigger registry's managed state. Triggers are built with the powers
// work; until then the registry is empty and holds nothing.
namespace triggers {

class Triggers {};

}  // namespace triggers
