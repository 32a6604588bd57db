// Hands the quad's corners and texture coordinates through unchanged.
attribute highp vec4 vertex;
attribute highp vec2 texCoord;
uniform highp mat4 matrix;
varying highp vec2 vTexCoord;

void main()
{
    vTexCoord = texCoord;
    gl_Position = matrix * vertex;
}
