// The scene effect of the turning room: textured, lit by a soft key light
// from above the eye and by two coloured stage lights that sweep slowly round
// the room with the time.
uniform mat4 g_mWorldViewProjection;
uniform mat4 g_mWorld;
uniform float g_fTime;
uniform sampler2D g_txScene;

#technique RenderScene
#vertex
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
void main() {
  vec4 world = g_mWorld * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_normal = mat3(g_mWorld) * a_normal;
  v_uv = a_uv;
  gl_Position = g_mWorldViewProjection * vec4(a_position, 1.0);
}
#fragment
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
out vec4 o_color;
void main() {
  vec3 n = normalize(v_normal);
  vec3 key = normalize(vec3(0.3, 1.0, -0.5));
  float light = 0.55 + 0.45 * abs(dot(n, key));
  // Two stage lights going round: a warm and a cool pool of colour.
  float a = g_fTime * 0.35;
  vec2 p1 = 6.0 * vec2(cos(a), sin(a));
  vec2 p2 = 6.0 * vec2(cos(a + 3.14159), sin(a + 3.14159));
  float s1 = exp(-dot(v_world.xz - p1, v_world.xz - p1) / 8.0);
  float s2 = exp(-dot(v_world.xz - p2, v_world.xz - p2) / 8.0);
  vec3 stage = s1 * vec3(0.35, 0.15, 0.30) + s2 * vec3(0.10, 0.20, 0.40);
  // Texture coordinates above 1 repeat the texture.
  vec4 texel = texture(g_txScene, fract(v_uv));
  o_color = vec4(texel.rgb * light + stage * texel.rgb, 1.0);
}
