/*
 * Builds GL programs from source text, remembers uniform locations, and holds the GLSL for meshes,
 * points, text, interface, flares and full-screen passes. build() compiles both stages, links them
 * and stores the program id only on success, passing the driver's log back otherwise. Attribute
 * locations are fixed in the sources, so vertex layouts must match those numbers. Uniform names
 * are the other contract: callers address them by the strings spelled in the shaders.
 */
#include "engine/render/gl/GlProgram.h"

#include <vector>

namespace tx::gl {

namespace {

// Returns 0 on failure with `error` filled and the shader object already deleted, so the caller
// frees only what it received.
GLuint compile(GLenum kind, const char* source, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zero byte is allocated, so an empty log still reads as a terminated string.
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(s, len, nullptr, log.data());
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

// The name serves only to prefix error messages. On failure id_ keeps its earlier value.
bool GlProgram::build(const std::string& name, const char* vs, const char* fs, std::string& error) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) {
    error = name + ": " + error;
    return false;
  }
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    error = name + ": " + error;
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only marked for deletion here and goes away with the program, so both
  // the success and the failure path below are covered.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
    glGetProgramInfoLog(p, len, nullptr, log.data());
    error = name + ": link: " + log.data();
    glDeleteProgram(p);
    return false;
  }
  id_ = p;
  return true;
}

GLint GlProgram::location(const char* uniform) {
  auto it = locations_.find(uniform);
  if (it != locations_.end()) return it->second;
  GLint loc = glGetUniformLocation(id_, uniform);
  // A missing uniform is cached as -1, which the glUniform calls silently ignore; setting a value
  // the shader does not use therefore has no effect.
  locations_.emplace(uniform, loc);
  return loc;
}

// ---------------------------------------------------------------------------------------------
// Shaders. The world is lit by one directional light with ambient and distance fog; surfaces
// with a reflection map mix in an environment colour by a Fresnel term.

const char* ShaderSources::meshVertex() {
  // The world position is kept for lighting and fog. Normals go through their own matrix, so
  // non-uniform scale can be handled there, and are normalized again per fragment.
  return R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec2 uUvOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  vUv = aUv + uUvOffset;
  vColor = aColor;
  gl_Position = uViewProj * w;
}
)";
}

// Colour is uniform times vertex colour times optional texture. The derivatives give the true face
// normal g; if n and the eye lie on opposite sides of it, n is flipped. For dot(n, g) = 1 and
// dot(toEye, g) = -0.5 the product is negative, so n turns round; the sign of g itself cancels
// out. Reflection sits inside the lit branch, so unlit surfaces get none. uLightDir is not
// normalized here and must arrive with unit length.
const char* ShaderSources::meshFragment() {
  // The environment map is read by longitude and latitude: a reflection along +x samples (0.5,
  // 0.5), and straight up gives v = 0. The Fresnel factor runs from 0.2 face-on to 1.0 at grazing
  // angles. Emission is added before fog, so glowing surfaces fade too: with a fog range of 100 to
  // 300, a point 200 away is half fog. Alpha is left alone by fog.
  return R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTex;
uniform int uHasTex;
uniform int uLit;
uniform vec3 uLightDir;    // the way the light travels
uniform vec3 uLightColor;  // colour times intensity
uniform vec3 uAmbient;
uniform float uSpecular;
uniform vec3 uCameraPos;
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uReflect;
uniform vec3 uReflectTint;
uniform sampler2D uEnvTex;
uniform int uHasEnv;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
out vec4 fragColor;
const float PI = 3.14159265;
void main() {
  vec4 base = uColor * vColor;
  if (uHasTex == 1) base *= texture(uTex, vUv);
  vec3 col = base.rgb;
  vec3 toEye = normalize(uCameraPos - vWorld);
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    // Meshes come from many builders; light the side the viewer sees, whatever the winding.
    vec3 g = cross(dFdx(vWorld), dFdy(vWorld));
    if (dot(g, g) > 1e-20) {
      g = normalize(g);
      if (dot(n, g) * dot(toEye, g) < 0.0) n = -n;
    }
    float diff = max(dot(n, -uLightDir), 0.0);
    col = base.rgb * (uAmbient + uLightColor * diff);
    vec3 h = normalize(toEye - uLightDir);
    col += uLightColor * uSpecular * pow(max(dot(n, h), 0.0), 40.0) * step(0.0, diff);
    if (uReflect > 0.0) {
      vec3 r = reflect(-toEye, n);
      vec3 env;
      if (uHasEnv == 1) {
        vec2 ll = vec2(atan(r.z, r.x) / (2.0 * PI) + 0.5, acos(clamp(r.y, -1.0, 1.0)) / PI);
        env = texture(uEnvTex, ll).rgb;
      } else {
        env = mix(uGroundColor, uSkyColor, smoothstep(-0.2, 0.4, r.y));
      }
      float fres = 0.2 + 0.8 * pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
      col = mix(col, env * uReflectTint, clamp(uReflect * fres, 0.0, 1.0));
    }
  }
  col += uEmission;
  if (uFog == 1) {
    float d = length(uCameraPos - vWorld);
    float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
    col = mix(col, uFogColor, f);
  }
  fragColor = vec4(col, base.a);
}
)";
}

// Point size is in world units and shrinks with clip w: size 0.5 at w = 10 with 360 pixels per
// unit gives 18 pixels, held between 1 and 256. GL honours gl_PointSize only while
// GL_PROGRAM_POINT_SIZE is enabled.
const char* ShaderSources::pointVertex() {
  return R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aSize;
uniform mat4 uViewProj;
uniform float uPixelsPerUnit;  // viewport height / 2 * projection[1][1]
out vec4 vColor;
void main() {
  gl_Position = uViewProj * vec4(aPos, 1.0);
  gl_PointSize = clamp(aSize * uPixelsPerUnit / max(gl_Position.w, 1e-3), 1.0, 256.0);
  vColor = aColor;
}
)";
}

// Shapes the square point into a soft disc: full strength up to 0.35 of the radius, fading to
// nothing at the edge, with the corners discarded.
const char* ShaderSources::pointFragment() {
  return R"(#version 330 core
in vec4 vColor;
uniform int uFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  vec2 c = gl_PointCoord * 2.0 - 1.0;
  float a = 1.0 - smoothstep(0.35, 1.0, length(c));
  if (a <= 0.0) discard;
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";
}

// There is no model matrix, so the quads must already be in world space.
const char* ShaderSources::glyph3dVertex() {
  return R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = uViewProj * vec4(aPos, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";
}

// Coverage comes from the red channel of the atlas. Discarding near-empty texels also keeps them
// from writing depth.
const char* ShaderSources::glyph3dFragment() {
  return R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  float a = texture(uAtlas, vUv).r * vColor.a;
  if (a <= 0.003) discard;
  fragColor = vec4(vColor.rgb, a);
}
)";
}

// Maps 0..uScreen to -1..1, so x = 320 on a width of 1280 becomes -0.5. The y axis is not flipped:
// 0 is the bottom of clip space.
const char* ShaderSources::uiVertex() {
  return R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";
}

// Glyph mode uses the texture's red channel as alpha and takes its colour from the vertex alone.
const char* ShaderSources::uiFragment() {
  return R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uMode;  // 0 colour only, 1 picture, 2 glyph coverage
out vec4 fragColor;
void main() {
  if (uMode == 1) fragColor = texture(uTex, vUv) * vColor;
  else if (uMode == 2) fragColor = vec4(vColor.rgb, vColor.a * texture(uTex, vUv).r);
  else fragColor = vColor;
}
)";
}

// Flares are screen-space quads like the interface's.
const char* ShaderSources::flareVertex() { return uiVertex(); }

// Brightness is multiplied into the colour and alpha is fixed at 1. The core ends at a third of
// the radius and adds white; at r = 0.5 only the glow remains, about 0.22.
const char* ShaderSources::flareFragment() {
  return R"(#version 330 core
in vec2 vUv;   // -1..1 across the sprite
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = length(vUv);
  float glow = pow(clamp(1.0 - r, 0.0, 1.0), 2.2);
  float core = pow(clamp(1.0 - r * 3.0, 0.0, 1.0), 2.0);
  float a = (glow + core) * vColor.a;
  fragColor = vec4(vColor.rgb * a + vec3(core * vColor.a * 0.6), 1.0);
}
)";
}

// Needs no vertex attributes: drawing three vertices yields (-1,-1), (3,-1) and (-1,3), one
// triangle that covers the screen with vUv running 0..1 across the visible part.
const char* ShaderSources::fullscreenVertex() {
  return R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
}

const char* ShaderSources::copyFragment() {
  return R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSource;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uSource, vUv).rgb, 1.0); }
)";
}

// Averages ten taps from the pixel towards the centre, both ends included. With factor 1 the
// farthest tap lies a tenth of the way in; factor 0 returns the source unchanged.
const char* ShaderSources::radialBlurFragment() {
  return R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSource;
uniform float uBlurFactor;
uniform vec2 uBlurCenter;
out vec4 fragColor;
void main() {
  vec2 d = (vUv - uBlurCenter) * uBlurFactor * 0.1;
  vec3 sum = vec3(0.0);
  for (int i = 0; i < 10; ++i) sum += texture(uSource, vUv - d * (float(i) / 9.0)).rgb;
  fragColor = vec4(sum / 10.0, 1.0);
}
)";
}

// The blurred share grows with distance from the centre: factor 1 at distance 0.25 gives half.
// Distance is measured in texture coordinates, so on a wide screen the rings are ellipses.
const char* ShaderSources::radialMixFragment() {
  return R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSource;
uniform sampler2D uBlurTex;
uniform float uLerpFactor;
uniform vec2 uBlurCenter;
out vec4 fragColor;
void main() {
  vec3 sharp = texture(uSource, vUv).rgb;
  vec3 blurred = texture(uBlurTex, vUv).rgb;
  float t = clamp(uLerpFactor * length(vUv - uBlurCenter) * 2.0, 0.0, 1.0);
  fragColor = vec4(mix(sharp, blurred, t), 1.0);
}
)";
}

// uFocus holds the centre in xy and the strength in z; the aspect factor keeps the sharp area
// circular. With radius 0.2, step 2, distance 0.45 and strength 1 the amount is 0.5, so 8
// neighbour pixels give a reach of 4. A reach of half a pixel or less keeps the single source
// sample; otherwise 15 taps join it, and the square root gives each an equal share of the disc's
// area.
const char* ShaderSources::focusBlurFragment() {
  return R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSource;
uniform vec3 uFocus;
uniform float uStep;
uniform float uRadius;
uniform float uNeighbourPixels;
uniform vec2 uTexel;   // 1 / size
uniform float uAspect; // width / height
out vec4 fragColor;
void main() {
  vec2 d = (vUv - uFocus.xy) * vec2(uAspect, 1.0);
  float amount = clamp((length(d) - uRadius) * uStep, 0.0, 1.0) * clamp(uFocus.z, 0.0, 1.0);
  float reach = uNeighbourPixels * amount;
  vec3 sum = texture(uSource, vUv).rgb;
  float n = 1.0;
  if (reach > 0.5) {
    // A Vogel disc of taps spreads the samples evenly.
    for (int i = 1; i < 16; ++i) {
      float r = sqrt(float(i) / 15.0) * reach;
      float a = float(i) * 2.39996;
      sum += texture(uSource, vUv + vec2(cos(a), sin(a)) * r * uTexel).rgb;
      n += 1.0;
    }
  }
  fragColor = vec4(sum / n, 1.0);
}
)";
}

}  // namespace tx::gl
