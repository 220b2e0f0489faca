#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {

class Camera;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// The root of a UI: everything below it is drawn on it. The game's canvases float in the world
// (wrists, panels in front of the face), so world space is the default here.
class Canvas final : public Behaviour {
public:
    RenderMode Mode() const { return mode_; }
    void SetMode(RenderMode mode) { mode_ = mode; }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // The camera pointers look through at a world-space canvas (its event camera); the main
    // camera stands in while it is unset.
    const Ref<Camera>& WorldCamera() const { return worldCamera_; }
    void SetWorldCamera(const Ref<Camera>& camera) { worldCamera_ = camera; }

private:
    RenderMode mode_ = RenderMode::WorldSpace;
    int sortingOrder_ = 0;
    Ref<Camera> worldCamera_;
};

// How a canvas maps its units to the world's.
class CanvasScaler final : public Behaviour {
public:
    float ScaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float f) { scaleFactor_ = f; }
    float DynamicPixelsPerUnit() const { return dynamicPixelsPerUnit_; }
    void SetDynamicPixelsPerUnit(float p) { dynamicPixelsPerUnit_ = p; }
    float ReferencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float p) { referencePixelsPerUnit_ = p; }

private:
    float scaleFactor_ = 1.0f;
    float dynamicPixelsPerUnit_ = 1.0f;
    float referencePixelsPerUnit_ = 100.0f;
};

// Fades and locks a whole branch of UI at once: its alpha multiplies into every graphic below,
// and a group that is not interactable makes every control below it refuse input.
class CanvasGroup final : public Behaviour {
public:
    float Alpha() const { return alpha_; }
    void SetAlpha(float alpha);  // 0..1
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    // Stops the groups above this one from having a say below it.
    bool IgnoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace engine
