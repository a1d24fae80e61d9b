#pragma once

// Registers the particle effect templates the object pools copy.
void registerEffectTemplates();
