// TEMPORARY developer tool (removed before hand-off).
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <fmt/format.h>
#include "content/tracks/TrackLayoutData.h"
#include "engine/assets/ResourceStore.h"

namespace {
// A small top-down canvas: x runs to the right, z upwards, and height is ignored. Nothing is
// depth-tested, so whatever is drawn last stays visible.
struct Img {
  int w, h; std::vector<unsigned char> px; float x0, z0, scale;
  // Pixels outside the image are dropped here, so callers may draw across the border. Colour parts
  // are cut to whole bytes: 0.5 becomes 127.
  void put(int x, int y, tx::Color c) { if (x<0||y<0||x>=w||y>=h) return; size_t i=(size_t(y)*w+x)*3; px[i]=c.r*255; px[i+1]=c.g*255; px[i+2]=c.b*255; }
  void tri(tx::Vec3 a, tx::Vec3 b, tx::Vec3 c, tx::Color col) {
    // Rows count downwards, so z is flipped: with h = 101 and scale 2, a point 10 above z0 lands
    // in row 80.
    auto P=[&](tx::Vec3 v){ return tx::Vec2{(v.x-x0)*scale, h-1-(v.z-z0)*scale}; };
    tx::Vec2 A=P(a),B=P(b),C=P(c);
    // Only the triangle's bounding box, clipped to the image, is visited.
    int minx=std::max(0,(int)std::floor(std::min({A.x,B.x,C.x}))), maxx=std::min(w-1,(int)std::ceil(std::max({A.x,B.x,C.x})));
    int miny=std::max(0,(int)std::floor(std::min({A.y,B.y,C.y}))), maxy=std::min(h-1,(int)std::ceil(std::max({A.y,B.y,C.y})));
    // d is twice the signed area. A triangle with almost none is skipped, as the weights below
    // divide by d.
    float d=(B.x-A.x)*(C.y-A.y)-(C.x-A.x)*(B.y-A.y); if (std::fabs(d)<1e-9) return;
    for(int y=miny;y<=maxy;++y)for(int x=minx;x<=maxx;++x){ float px_=x+0.5f,py=y+0.5f;
      // The weights are tested at the pixel's centre. Dividing by the signed area makes them
      // positive inside for either winding.
      float u=((B.x-px_)*(C.y-py)-(C.x-px_)*(B.y-py))/d, v=((C.x-px_)*(A.y-py)-(A.x-px_)*(C.y-py))/d; float ww=1-u-v;
      if(u>=0&&v>=0&&ww>=0) put(x,y,col);} }
  void mesh(const TrackMeshData& m, tx::Color c) { for(size_t i=0;i+2<m.indices.size();i+=3) tri(m.vertices[m.indices[i]],m.vertices[m.indices[i+1]],m.vertices[m.indices[i+2]],c); }
  // Draws a square of side 2r + 1, so radius 0 is a single pixel and 3 is 7 by 7.
  void dot(tx::Vec3 p, int r, tx::Color c){ int cx=(p.x-x0)*scale, cy=h-1-(p.z-z0)*scale; for(int y=-r;y<=r;++y)for(int x=-r;x<=r;++x) put(cx+x,cy+y,c);} 
  // Written as a binary PPM; without the binary flag some platforms would alter bytes that look
  // like newlines.
  void save(const std::string& f){ std::ofstream o(f, std::ios::binary); o<<"P6\n"<<w<<" "<<h<<"\n255\n"; o.write((char*)px.data(),px.size()); }
};
}

// Prints a summary of each layout and draws its map, only when TRACKDEV is set. A track or layout
// that fails is reported and skipped, so the rest still appear.
TEST(TrackDev, Report) {
  if (!std::getenv("TRACKDEV")) GTEST_SKIP();
  std::vector<float> tops = {0, 0, 0, 0, 0, 0, 0};
  for (int t = 1; t <= 6; ++t) {
    std::string err;
    auto a = loadTrackAsset(trackAssetName(t), err);
    if (!a) { if (!err.empty()) printf("%s\n", err.c_str()); continue; }
    for (int l = 0; l < (int)a->layouts.size(); ++l) {
      auto d = buildTrackLayoutData(*a, l, err);
      if (!d) { printf("FAIL %s\n", err.c_str()); continue; }
      // The tightest corner is the reciprocal of the largest curvature. Nearly straight samples
      // are left out to avoid dividing by zero.
      float minR = 1e9; for (auto& c : d->centerLine.samples) if (std::fabs(c.curvature) > 1e-6) minR = std::min(minR, 1/std::fabs(c.curvature));
      // Each zone reads as target speed, corner radius and waypoint range, for example
      // 92(R60,12-30).
      std::string zones; for (auto& z : d->brakeZones) zones += fmt::format(" {:.0f}(R{:.0f},{}-{})", z.targetSpeed, z.cornerRadius, z.startIndex, z.endIndex);
      // These are the car speeds that the career layout table uses, so the times can be compared
      // with its lap times.
      std::string laps; for (float v : {185.f, 195.f, 211.f, 222.f, 235.f, 260.f}) laps += fmt::format(" {:.0f}:{:.1f}", v, estimateLapSeconds(*d, v));
      size_t tris = d->road.triangleCount() + d->ground.triangleCount(); for (auto& m : d->sceneryMeshes) tris += m.triangleCount(); for (auto& m : d->structures) tris += m.triangleCount();
      float ymin=1e9,ymax=-1e9; for (auto& c: d->centerLine.samples){ymin=std::min(ymin,c.position.y);ymax=std::max(ymax,c.position.y);} 
      printf("%d/%d %-18s L=%.0f N=%zu minR=%.1f y=[%.1f,%.1f] scen=%zu tris=%zu bridges=%s\n   laps%s\n   zones%s\n", t, l, d->layoutName.c_str(), d->length, d->rankWaypoints.size(), minR, ymin, ymax, d->scenery.size(), tris,
             d->bridgeClearances.empty()? "-" : fmt::format("{:.1f}", d->bridgeClearances[0]).c_str(), laps.c_str(), zones.c_str());
      // image
      tx::Vec3 mn, mx; mn = mx = d->ground.vertices[0]; for (auto& v : d->ground.vertices) { mn.x=std::min(mn.x,v.x); mn.z=std::min(mn.z,v.z); mx.x=std::max(mx.x,v.x); mx.z=std::max(mx.z,v.z);} 
      // The longer side is scaled to about 1400 pixels: a ground 700 across gets scale 2 and 1401
      // pixels.
      Img img; float span = std::max(mx.x-mn.x, mx.z-mn.z); img.scale = 1400/span; img.w=(mx.x-mn.x)*img.scale+1; img.h=(mx.z-mn.z)*img.scale+1; img.x0=mn.x; img.z0=mn.z; img.px.assign(img.w*img.h*3, 0);
      // ground shaded by height
      for(size_t i=0;i+2<d->ground.indices.size();i+=3){ auto&A=d->ground.vertices[d->ground.indices[i]]; float k=0.6f+0.4f*std::tanh((A.y)/40.f); img.tri(A,d->ground.vertices[d->ground.indices[i+1]],d->ground.vertices[d->ground.indices[i+2]], d->ground.color*k);} 
      // The order decides what can be seen: the road covers the structures, and road details,
      // walls and scenery go on top of it.
      for (auto& m : d->structures) img.mesh(m, m.color);
      img.mesh(d->road, d->road.color);
      for (auto& m : d->roadDetails) img.mesh(m, m.color);
      for (auto& m : d->wallMeshes) img.mesh(m, m.color);
      for (auto& m : d->sceneryMeshes) img.mesh(m, m.color);
      // The four corners are listed in order round the box, so joining each to the next, and the
      // last to the first, draws its outline in 41 dots per side.
      for (auto& z : d->brakeZones) { tx::Vec3 f = z.pose.rotation*tx::Vec3::forward(), r = z.pose.rotation*tx::Vec3::right(); tx::Vec3 c=z.pose.position; tx::Vec3 p[4]={c+f*(z.size.z/2)+r*(z.size.x/2), c+f*(z.size.z/2)-r*(z.size.x/2), c-f*(z.size.z/2)-r*(z.size.x/2), c-f*(z.size.z/2)+r*(z.size.x/2)}; for(int k=0;k<4;++k){ for(int s=0;s<=40;++s) img.dot(p[k]+(p[(k+1)%4]-p[k])*(s/40.f),0,{1,1,0,1}); } }
      for (auto& g : d->gridSlots) img.dot(g.position, 1, {0,1,1,1});
      for (auto& b : d->bottles) img.dot(b.pose.position, 3, b.kind==TrackItemKind::NOS2? tx::Color{1,0.4f,0,1}:tx::Color{0,0.5f,1,1});
      img.dot(d->rankWaypoints[0].position, 3, {1,0,1,1});
      // Slow points are red and fast ones green, with 125 km/h halfway between.
      for (auto& l2 : d->drivingLines) for (size_t i = 0; i < l2.points.size(); i += 2) img.dot(l2.points[i].position, 0, tx::Color::lerp({1,0,0,1},{0,1,0,1}, l2.targetSpeeds[i]/250.f));
      // The directory has to exist beforehand, because opening a file stream does not create it.
      img.save(fmt::format("/tmp/trackdev/t{}_{}.ppm", t, l));
    }
  }
}
