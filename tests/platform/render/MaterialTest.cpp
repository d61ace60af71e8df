/*
 * These tests fix the rules for who owns a material's state. A clone is independent of its source,
 * a shared material is one object seen by its holders, and asking a renderer for its own material
 * gives it a private instance from then on. A property block sits on the renderer and leaves the
 * material alone. The remaining cases cover outline shaders by name, the object's layer and world
 * bounds.
 */
#include <gtest/gtest.h>

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;

namespace {

TEST(Material, the_outline_variants_of_the_character_shaders_draw_outlines) {
  struct Case {
    const char* shader;
    bool outline;
  } cases[] = {{"bloodSplatterable", false},
               {"bloodSplatterableSG", false},
               {"bloodSplatterableWithOutlines", true},
               {"bloodSplatterableWithOutlinesSG", true},
               {"unshadedAlpha", false},
               {"unshadedAlphaSG", false},
               {"unshadedAlphaWithoutEmission", false},
               {"unshadedAlphaWithoutEmissionSG", false},
               {"unshadedAlphaWithOutlines", true},
               {"unshadedAlphaWithOutlinesSG", true},
               {"unshadedAlphaShaderG", false},
               {"unshadedAlphaWithOutlinesShaderG", true},
               {"bloodSplatterableShaderG", false},
               {"bloodSplatterableShaderGWOutlines", true}};
  // The last name ends in "GWOutlines", so a search for "WithOutlines" alone would miss it.
  for (const Case& c : cases) EXPECT_EQ(Material(c.shader).hasOutline(), c.outline) << c.shader;
}

TEST(Material, an_alpha_clipped_copy_is_independent_and_sorted_as_cutout) {
  auto original = Material::create("bloodSplatterableSG", {0.8f, 0.7f, 0.6f}, "Uniform");
  original->setFloat("_Dirtiness", 0.0f);
  auto copy = original->clone("Uniform_copy");
  copy->enableKeyword("_ALPHATEST_ON");
  copy->setFloat("_Cutoff", 0.5f);
  copy->setOverrideTag("RenderType", "TransparentCutout");
  copy->setFloat("_Dirtiness", 0.5f);
  // The shader is swapped after the other edits; the checks below need the colour, tag and queue
  // to survive that.
  copy->setShader("bloodSplatterableWithOutlinesSG");

  EXPECT_EQ(original->getFloat("_Dirtiness"), 0.0f);
  EXPECT_FALSE(original->isKeywordEnabled("_ALPHATEST_ON"));
  EXPECT_EQ(original->shader(), "bloodSplatterableSG");
  EXPECT_EQ(original->renderQueue(), 2000);
  // No queue is set by number here: 2450 follows from the cutout settings on the copy, while the
  // original stays at 2000.
  EXPECT_EQ(copy->renderQueue(), 2450);
  EXPECT_EQ(copy->getTag("RenderType"), "TransparentCutout");
  EXPECT_EQ(copy->color(), (Color{0.8f, 0.7f, 0.6f}));
  copy->disableKeyword("_ALPHATEST_ON");
  EXPECT_FALSE(copy->isKeywordEnabled("_ALPHATEST_ON"));
}

// Two renderers start out holding the same material object, so a change through one can be checked
// for its effect on the other.
struct RendererPair : ::testing::Test {
  TestWorld w{"render-material"};
  std::shared_ptr<Material> shared = Material::create("Lit", Color::white(), "Shared");
  MeshRenderer* a = nullptr;
  MeshRenderer* b = nullptr;
  void SetUp() override {
    a = w.make("A")->addComponent<MeshRenderer>();
    b = w.make("B")->addComponent<MeshRenderer>();
    a->setSharedMaterial(shared);
    b->setSharedMaterial(shared);
  }
};

TEST_F(RendererPair, the_instance_material_changes_only_its_own_renderer) {
  // The first call to material() clones the shared one and puts the clone in its place on this
  // renderer. That is why a's sharedMaterial() is red afterwards while b still shows white.
  a->material()->setColor(Color::red());
  EXPECT_EQ(shared->color(), Color::white());
  EXPECT_EQ(b->sharedMaterial()->color(), Color::white());
  EXPECT_EQ(a->sharedMaterial()->color(), Color::red());
  EXPECT_EQ(a->material()->name, "Shared (Instance)");
  // Asking again hands out the same instance, not a copy of a copy.
  EXPECT_EQ(a->material(), a->sharedMaterial());
}

TEST_F(RendererPair, the_shared_material_changes_every_renderer_holding_it) {
  b->sharedMaterial()->setFloat("_Dirtiness", 0.5f);
  EXPECT_EQ(a->sharedMaterial()->getFloat("_Dirtiness"), 0.5f);
}

TEST_F(RendererPair, a_property_block_overrides_without_touching_the_material) {
  MaterialPropertyBlock block;
  block.setFloat("_Arc1", 90);
  a->setPropertyBlock(block);
  EXPECT_TRUE(a->hasPropertyBlock());
  EXPECT_FALSE(b->hasPropertyBlock());
  // The value is found on the renderer's block only; the material doesn't even gain the property.
  EXPECT_FALSE(shared->hasFloat("_Arc1"));
  MaterialPropertyBlock back;
  a->getPropertyBlock(back);
  EXPECT_EQ(back.getFloat("_Arc1"), 90.0f);
}

TEST_F(RendererPair, the_render_layer_is_the_objects_layer) {
  // The layer is set after the renderer was added, so it must follow the object.
  a->gameObject().setLayer(18);
  EXPECT_EQ(a->layer(), 18);
}

TEST_F(RendererPair, world_bounds_follow_rotation_and_scale) {
  a->mesh = Mesh::primitive(PrimitiveType::Box);
  a->transform().setPosition({10, 0, 0});
  a->transform().setLocalScale({2, 1, 1});
  a->transform().setEulerAngles({0, 90, 0});
  // The box has half sizes of 0.5, and the scale makes the x one 1.0. The quarter turn about y
  // swaps x and z, leaving 0.5 along x and 1.0 along z.
  Bounds bb = a->worldBounds();
  EXPECT_NEAR(bb.center.x, 10, 1e-4f);
  EXPECT_NEAR(bb.extents.x, 0.5f, 1e-4f);
  EXPECT_NEAR(bb.extents.z, 1.0f, 1e-4f);
}

}  // namespace
