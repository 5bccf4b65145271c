// A quick look at the web build's third-party libraries as scripts/web-deps
// built them, run in node before the build is kept: a ball falls onto the
// ground in Box2D and touches it, a die thrown in Bullet comes to rest on one
// face and a ray finds it, FreeType reads the card font and outlines a rank.
// A library that builds but is wrong (a left-out module, mismatched settings
// between its headers and its archive) fails here, with the library named.
#include <box2d/box2d.h>
#include <btBulletDynamicsCommon.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdio>
#include <string>

namespace {

int failures = 0;

void Report(const char* library, bool ok, const std::string& what) {
  std::printf("%s %s: %s\n", ok ? "ok  " : "FAIL", library, what.c_str());
  if (!ok) ++failures;
}

struct Touches : b2ContactListener {
  int begun = 0;
  void BeginContact(b2Contact*) override { ++begun; }
};

void CheckBox2D() {
  b2World world(b2Vec2(0.0f, -10.0f));
  Touches touches;
  world.SetContactListener(&touches);
  b2BodyDef groundDef;
  b2Body* ground = world.CreateBody(&groundDef);
  b2PolygonShape box;
  box.SetAsBox(10.0f, 0.5f);  // top at y = 0.5
  ground->CreateFixture(&box, 0.0f);
  b2BodyDef ballDef;
  ballDef.type = b2_dynamicBody;
  ballDef.position.Set(0.0f, 4.0f);
  b2Body* ball = world.CreateBody(&ballDef);
  b2CircleShape circle;
  circle.m_radius = 0.25f;
  ball->CreateFixture(&circle, 1.0f);
  for (int i = 0; i < 180; ++i) world.Step(1.0f / 60.0f, 8, 3);
  const float y = ball->GetPosition().y;
  char text[128];
  std::snprintf(text, sizeof text, "a dropped ball rests at y = %.3f (ground top 0.5, radius 0.25), %d contact(s)", y,
                touches.begun);
  Report("Box2D", std::fabs(y - 0.75f) < 0.02f && touches.begun >= 1, text);
}

void CheckBullet() {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  btStaticPlaneShape planeShape(btVector3(0, 1, 0), 0);
  btRigidBody plane(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &planeShape));
  world.addRigidBody(&plane);
  btBoxShape dieShape(btVector3(0.5f, 0.5f, 0.5f));
  btVector3 inertia;
  dieShape.calculateLocalInertia(1, inertia);
  btTransform start;
  start.setIdentity();
  start.setOrigin(btVector3(0, 3, 0));
  start.setRotation(btQuaternion(btVector3(1, 0.3f, 0.2f).normalized(), 0.7f));
  btDefaultMotionState motion(start);
  btRigidBody die(btRigidBody::btRigidBodyConstructionInfo(1, &motion, &dieShape, inertia));
  die.setAngularVelocity(btVector3(2, 5, 1));
  world.addRigidBody(&die);
  for (int i = 0; i < 600; ++i) world.stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
  const btTransform at = die.getWorldTransform();
  // Resting on a face: one of the die's axes points straight up.
  float up = 0;
  for (int axis = 0; axis < 3; ++axis) up = std::fmax(up, std::fabs(at.getBasis().getColumn(axis).y()));
  btCollisionWorld::ClosestRayResultCallback ray(btVector3(0, 10, 0), btVector3(0, -10, 0));
  world.rayTest(btVector3(0, 10, 0), btVector3(0, -10, 0), ray);
  const bool hitDie = ray.hasHit() && ray.m_collisionObject == &die;
  char text[160];
  std::snprintf(text, sizeof text, "a thrown die rests at height %.3f, its up axis %.4f, speed %.4f; a ray %s", at.getOrigin().y(), up,
                die.getLinearVelocity().length(), hitDie ? "hits it" : "misses it");
  Report("Bullet", std::fabs(at.getOrigin().y() - 0.5f) < 0.03f && up > 0.999f && hitDie, text);
  world.removeRigidBody(&die);
  world.removeRigidBody(&plane);
}

int CountPoint(const FT_Vector*, void* n) {
  ++*static_cast<int*>(n);
  return 0;
}
int CountConic(const FT_Vector*, const FT_Vector*, void* n) { return CountPoint(nullptr, n); }
int CountCubic(const FT_Vector*, const FT_Vector*, const FT_Vector*, void* n) { return CountPoint(nullptr, n); }

void CheckFreeType(const char* fontFile) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return Report("FreeType", false, "the library does not start");
  FT_Face face = nullptr;
  if (FT_New_Face(lib, fontFile, 0, &face) != 0) {
    FT_Done_FreeType(lib);
    return Report("FreeType", false, std::string("cannot read ") + fontFile);
  }
  FT_Outline_Funcs funcs{};
  funcs.move_to = CountPoint;
  funcs.line_to = CountPoint;
  funcs.conic_to = CountConic;
  funcs.cubic_to = CountCubic;
  int segments = 0;
  for (char ch : std::string("A10")) {
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, static_cast<unsigned char>(ch)), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &segments);
  }
  char text[200];
  std::snprintf(text, sizeof text, "%s: %s, %ld glyphs, %d units to the em, \"A10\" outlined in %d segments", fontFile,
                face->family_name ? face->family_name : "?", static_cast<long>(face->num_glyphs), face->units_per_EM, segments);
  Report("FreeType", face->num_glyphs > 100 && segments > 20, text);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: web-deps-check FONT.ttf\n");
    return 2;
  }
  CheckBox2D();
  CheckBullet();
  CheckFreeType(argv[1]);
  return failures == 0 ? 0 : 1;
}
