#pragma once

class Component;

// The release of a registry of components (ResourceManager<T, ReleaseComponent>):
// components belong to the component manager, so a registry that drops one
// hands it back to the manager for its deferred destruction instead of
// deleting it.
struct ReleaseComponent {
  void operator()(Component* component) const;
};
