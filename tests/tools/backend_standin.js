// A stand-in for the hosted backend on 127.0.0.1: authentication, storage, database rows
// and server functions, speaking the wire formats the real service speaks. It checks the
// public key and bearer tokens like the real one, records every request for comparison and
// can be told to fail. Prints {"port": N} on its first line of output.
'use strict';
const http = require('http');
const crypto = require('crypto');

const ANON_KEY = process.env.STANDIN_ANON_KEY || 'standin-anon-key';
const state = {
  users: new Map(),          // email -> user
  access: new Map(),         // access token -> user id
  refresh: new Map(),        // refresh token -> user id
  codes: new Map(),          // auth code -> {challenge, userId}
  lastCode: new Map(),       // email -> last code sent by e-mail (recovery)
  objects: new Map(),        // "bucket/name" -> {bytes, contentType}
  tables: new Map(),         // table -> rows
  calls: [],                 // server function calls
  requests: [],              // recorded requests
  faults: [],                // {path, status, body, count}
  holds: [],                 // {method, path (prefix), count}: answers kept back until released
  held: [],                  // the kept-back answers, as functions that give them
  // The brokers' OAuth 2 side: what the broker's page granted, the codes the redirect left,
  // and the broker tokens the token functions issued.
  oauth: {
    grants: new Map(),       // state -> {code, challenge, redirectUri}
    polls: new Map(),        // state -> code polls so far
    codes: new Map(),        // code -> {challenge, redirectUri}
    tokens: new Map(),       // broker access token -> provider
    refresh: new Map(),      // broker refresh token -> provider
    codeAfterPolls: 2,       // polls answered 204 before the code is handed out
    expirationDate: null,    // "expiration_date" of the next tokens (ms), none when null
    rejectNext: 0,           // broker resource requests answered 401 regardless of the token
  },
};

const now = () => new Date().toISOString();
const token = () => crypto.randomBytes(24).toString('base64url');
const userById = (id) => [...state.users.values()].find((u) => u.id === id);

function addUser(email, password, metadata = {}, provider = 'email') {
  const user = {
    id: crypto.randomUUID(), aud: 'authenticated', role: 'authenticated', email,
    password, user_metadata: metadata, app_metadata: { provider, providers: [provider] },
    identities: [{ provider, updated_at: now(), identity_id: crypto.randomUUID() }],
    created_at: now(), updated_at: now(),
  };
  state.users.set(email, user);
  return user;
}
addUser('trader@example.com', 'correct horse', { display_name: 'Trader Été' });

const publicUser = (u) => { const { password, ...rest } = u; return rest; };

function session(user) {
  const access_token = 'at-' + token();
  const refresh_token = 'rt-' + token();
  state.access.set(access_token, user.id);
  state.refresh.set(refresh_token, user.id);
  return { access_token, token_type: 'bearer', expires_in: 3600,
    expires_at: Math.floor(Date.now() / 1000) + 3600, refresh_token, user: publicUser(user) };
}

function send(res, status, body, headers = {}) {
  if (body === undefined || body === null) { res.writeHead(status, headers); res.end(); return; }
  const isBuffer = Buffer.isBuffer(body);
  const data = isBuffer ? body : Buffer.from(typeof body === 'string' ? body : JSON.stringify(body));
  res.writeHead(status, { 'content-type': isBuffer ? 'application/octet-stream' : 'application/json', ...headers });
  res.end(data);
}
const authError = (res, status, error_code, msg) => send(res, status, { code: status, error_code, msg });

function bearerUser(req) {
  const header = req.headers['authorization'] || '';
  const id = state.access.get(header.replace(/^Bearer /, ''));
  return id ? userById(id) : undefined;
}

function challengeMatches(verifier, challenge) {
  return crypto.createHash('sha256').update(verifier).digest('base64url') === challenge;
}

function issueCode(user, challenge) {
  const code = crypto.randomUUID();
  state.codes.set(code, { challenge, userId: user.id });
  return code;
}

function handleAuth(req, res, path, query, body) {
  if (path === '/auth/v1/token' && req.method === 'POST') {
    const grant = query.get('grant_type');
    if (grant === 'password') {
      const user = state.users.get(body.email);
      if (!user || user.password !== body.password)
        return authError(res, 400, 'invalid_credentials', 'Invalid login credentials');
      return send(res, 200, session(user));
    }
    if (grant === 'refresh_token') {
      const id = state.refresh.get(body.refresh_token);
      if (!id) return authError(res, 400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found');
      state.refresh.delete(body.refresh_token);
      return send(res, 200, session(userById(id)));
    }
    if (grant === 'pkce') {
      const entry = state.codes.get(body.auth_code);
      if (!entry) return authError(res, 404, 'flow_state_not_found', 'invalid flow state, no valid flow state found');
      if (!body.code_verifier || !challengeMatches(body.code_verifier, entry.challenge))
        return authError(res, 400, 'bad_code_verifier', 'code challenge does not match previously saved code verifier');
      state.codes.delete(body.auth_code);
      return send(res, 200, session(userById(entry.userId)));
    }
    return authError(res, 400, 'validation_failed', 'unsupported_grant_type');
  }
  if (path === '/auth/v1/signup' && req.method === 'POST') {
    if (!body.email || !body.password) return authError(res, 400, 'validation_failed', 'Signup requires a valid password');
    if (state.users.has(body.email)) return authError(res, 422, 'user_already_exists', 'User already registered');
    if (body.password.length < 6) return authError(res, 422, 'weak_password', 'Password should be at least 6 characters.');
    return send(res, 200, session(addUser(body.email, body.password, body.data || {})));
  }
  if (path === '/auth/v1/recover' && req.method === 'POST') {
    const user = state.users.get(body.email);
    if (!body.email) return authError(res, 422, 'validation_failed', 'To send a recovery e-mail, an e-mail address is required');
    if (user && body.code_challenge) state.lastCode.set(body.email, issueCode(user, body.code_challenge));
    return send(res, 200, {});
  }
  if (path === '/auth/v1/authorize' && req.method === 'GET') {
    // The provider's page signs the social user in at once and redirects with a code.
    const email = `${query.get('provider')}-user@example.com`;
    const user = state.users.get(email) || addUser(email, crypto.randomUUID(), { display_name: 'Social User' }, query.get('provider'));
    const code = issueCode(user, query.get('code_challenge'));
    return send(res, 302, null, { location: `${query.get('redirect_to')}?code=${code}` });
  }
  if (path === '/auth/v1/user') {
    const user = bearerUser(req);
    if (!user) return authError(res, 401, 'bad_jwt', 'invalid JWT: unable to parse or verify signature');
    if (req.method === 'GET') return send(res, 200, publicUser(user));
    if (req.method === 'PUT') {
      if (body.password) user.password = body.password;
      if (body.email) { state.users.delete(user.email); user.email = body.email; state.users.set(user.email, user); }
      if (body.data) Object.assign(user.user_metadata, body.data);
      user.updated_at = now();
      return send(res, 200, publicUser(user));
    }
  }
  if (path === '/auth/v1/logout' && req.method === 'POST') {
    const header = (req.headers['authorization'] || '').replace(/^Bearer /, '');
    if (!state.access.has(header)) return authError(res, 401, 'bad_jwt', 'invalid JWT');
    const id = state.access.get(header);
    for (const [k, v] of state.access) if (v === id) state.access.delete(k);
    for (const [k, v] of state.refresh) if (v === id) state.refresh.delete(k);
    return send(res, 204, null);
  }
  return authError(res, 404, 'not_found', 'Not found');
}

// The storage's own status travels in the body; a missing object is its 404 inside an HTTP 400.
function storageError(res, status, error, message, storageStatus = status) {
  send(res, status, { statusCode: String(storageStatus), error, message });
}

function handleStorage(req, res, rawPath, bodyBytes) {
  const rest = rawPath.slice('/storage/v1/object/'.length);
  const slash = rest.indexOf('/');
  const bucket = decodeURIComponent(slash < 0 ? rest : rest.slice(0, slash));
  const name = slash < 0 ? '' : decodeURIComponent(rest.slice(slash + 1));
  const user = bearerUser(req);
  if (!user) return storageError(res, 400, 'Unauthorized', 'Invalid Compact JWS');
  if (req.method === 'DELETE' && !name) {
    const prefixes = JSON.parse(bodyBytes.toString('utf8')).prefixes || [];
    const removed = prefixes.filter((p) => state.objects.delete(`${bucket}/${p}`)).map((p) => ({ name: p, bucket_id: bucket }));
    return send(res, 200, removed);
  }
  const key = `${bucket}/${name}`;
  if (req.method === 'POST' || req.method === 'PUT') {
    if (state.objects.has(key) && req.headers['x-upsert'] !== 'true')
      return storageError(res, 400, 'Duplicate', 'The resource already exists');
    state.objects.set(key, { bytes: bodyBytes, contentType: req.headers['content-type'] });
    return send(res, 200, { Key: key, Id: crypto.randomUUID() });
  }
  if (req.method === 'GET') {
    const object = state.objects.get(key);
    if (!object) return storageError(res, 400, 'not_found', 'Object not found', 404);
    res.writeHead(200, { 'content-type': object.contentType || 'application/octet-stream' });
    return res.end(object.bytes);
  }
  return storageError(res, 405, 'invalid_method', 'Method not allowed');
}

function issueBrokerToken(provider) {
  const access_token = 'bat-' + token();
  const refresh_token = 'brt-' + token();
  state.oauth.tokens.set(access_token, provider);
  state.oauth.refresh.set(refresh_token, provider);
  const reply = { access_token, token_type: 'bearer', refresh_token, scope: 'account:write trading data' };
  if (state.oauth.expirationDate !== null) reply.expiration_date = state.oauth.expirationDate;
  return reply;
}

// The backend's OAuth 2 functions: the code poll, and the token request, refresh and revocation
// made with the broker's client secret (which never leaves the backend).
function handleOAuthFunction(res, name, body) {
  const oauth = state.oauth;
  if (name === 'oauth2_handler/oauth_get_code') {
    const polls = (oauth.polls.get(body.state) || 0) + 1;
    oauth.polls.set(body.state, polls);
    const grant = oauth.grants.get(body.state);
    if (!grant || !grant.code || polls <= oauth.codeAfterPolls) return send(res, 204, null);
    const code = grant.code;
    grant.code = null;
    return send(res, 200, { code });
  }
  if (name === 'oauth2_token_request') {
    const entry = oauth.codes.get(body.code);
    if (!entry || !body.provider) return send(res, 400, { error: 'invalid_grant', error_description: 'Unknown code', code: body.code });
    if (body.redirect_uri !== entry.redirectUri) return send(res, 400, { error: 'invalid_grant', error_description: 'redirect_uri mismatch' });
    if (entry.challenge ? !body.code_verifier || !challengeMatches(body.code_verifier, entry.challenge) : body.code_verifier !== undefined)
      return send(res, 400, { error: 'invalid_grant', error_description: 'PKCE verification failed' });
    oauth.codes.delete(body.code);
    return send(res, 200, issueBrokerToken(body.provider));
  }
  if (name === 'oauth2_token_refresh') {
    const provider = oauth.refresh.get(body.refresh_token);
    if (!provider || provider !== body.provider)
      return send(res, 400, { error: 'invalid_grant', error_description: 'Unknown refresh token', refresh_token: body.refresh_token });
    oauth.refresh.delete(body.refresh_token);
    return send(res, 200, issueBrokerToken(provider));
  }
  if (name === 'oauth2_token_revoke') {
    if (oauth.tokens.get(body.token) !== body.provider) return send(res, 400, { error: 'invalid_token', token: body.token });
    oauth.tokens.delete(body.token);
    return send(res, 200, {});
  }
  return send(res, 404, { error: 'Function not found' });
}

// A broker's REST resource: answers the broker token's provider, 401 to any other token.
function handleBroker(req, res) {
  const provider = state.oauth.tokens.get((req.headers['authorization'] || '').replace(/^Bearer /, ''));
  if (state.oauth.rejectNext > 0) { state.oauth.rejectNext -= 1; return send(res, 401, { message: 'token expired' }); }
  if (!provider) return send(res, 401, { message: 'unauthorized' });
  return send(res, 200, { provider, method: req.method });
}

// The broker's authorisation page as the browser meets it: the user agrees, and the broker
// redirects to the backend with a code for the request's state.
function grantAuthorization(address) {
  const url = new URL(address);
  const query = url.searchParams;
  const code = 'code-' + token();
  const grant = { code, challenge: query.get('code_challenge'), redirectUri: query.get('redirect_uri') };
  state.oauth.grants.set(query.get('state'), grant);
  state.oauth.codes.set(code, { challenge: grant.challenge, redirectUri: grant.redirectUri });
  return { state: query.get('state'), code };
}

// The relay function: sends the request on to a target on this machine and answers 200 with
// the target's reply in its envelope {status, headers, body}, whatever the target's status; a
// target it cannot reach is its own failure (502). Other targets are not called: their
// request comes back as the body of a 200.
function relay(res, body) {
  const target = typeof body.target_uri === 'string' ? body.target_uri : '';
  if (!target.startsWith('http://127.0.0.1')) {
    return send(res, 200, { status: 200, headers: { 'content-type': 'application/json' }, body: JSON.stringify({ relayed: body }) });
  }
  const outgoing = http.request(target, { method: body.method || 'GET', headers: body.headers || {} }, (reply) => {
    const chunks = [];
    reply.on('data', (c) => chunks.push(c));
    reply.on('end', () => {
      const headers = {};
      for (const [k, v] of Object.entries(reply.headers)) headers[k] = v;
      send(res, 200, { status: reply.statusCode, headers, body: Buffer.concat(chunks).toString('utf8') });
    });
  });
  outgoing.on('error', (e) => send(res, 502, { error: 'relay target unreachable', reason: e.code || 'error' }));
  outgoing.end(body.body || undefined);
}

function handleFunction(req, res, name, bodyText) {
  const user = bearerUser(req);
  state.calls.push({ name, authorization: req.headers['authorization'] || '', body: bodyText, userId: user ? user.id : null });
  if (!user) return send(res, 401, { code: 401, message: 'Invalid JWT' });
  const body = JSON.parse(bodyText || 'null');
  if (name === 'wp_syncuser') return send(res, 200, { synced: user.email });
  if (name === 'cors_proxy') return relay(res, body || {});
  if (name === 'echo_text') { res.writeHead(200, { 'content-type': 'text/plain' }); return res.end(bodyText); }
  if (name.startsWith('oauth2_')) return handleOAuthFunction(res, name, body || {});
  return send(res, 404, { error: 'Function not found' });
}

function matchesFilters(row, query) {
  for (const [column, condition] of query) {
    if (column === 'select' || column === 'on_conflict') continue;
    const [op, ...value] = condition.split('.');
    if (op !== 'eq' || String(row[column]) !== value.join('.')) return false;
  }
  return true;
}

function handleRows(req, res, table, query, body) {
  const user = bearerUser(req);
  if (!user) return send(res, 401, { code: '42501', details: null, hint: null, message: 'permission denied for table ' + table });
  const rows = state.tables.get(table) || [];
  state.tables.set(table, rows);
  const own = rows.filter((r) => r.user_id === user.id);
  if (req.method === 'GET') return send(res, 200, own.filter((r) => matchesFilters(r, query)));
  if (req.method === 'POST') {
    const incoming = (Array.isArray(body) ? body : [body]).map((r) => ({ ...r, user_id: user.id }));
    const conflict = query.get('on_conflict');
    const stored = [];
    for (const row of incoming) {
      const existing = conflict && own.find((r) => conflict.split(',').every((c) => r[c] === row[c]));
      if (existing) { Object.assign(existing, row); stored.push(existing); continue; }
      if (!conflict && row.id !== undefined && own.some((r) => r.id === row.id))
        return send(res, 409, { code: '23505', details: null, hint: null, message: 'duplicate key value violates unique constraint' });
      rows.push(row); stored.push(row);
    }
    return send(res, 201, stored);
  }
  if (req.method === 'PATCH') {
    const changed = own.filter((r) => matchesFilters(r, query));
    changed.forEach((r) => Object.assign(r, body));
    return send(res, 200, changed);
  }
  if (req.method === 'DELETE') {
    state.tables.set(table, rows.filter((r) => !(r.user_id === user.id && matchesFilters(r, query))));
    return send(res, 204, null);
  }
  return send(res, 405, { message: 'Method not allowed' });
}

function handleTest(req, res, path, query, body) {
  if (path === '/__test/requests') return send(res, 200, state.requests);
  if (path === '/__test/reset') { state.requests = []; state.calls = []; return send(res, 200, {}); }
  if (path === '/__test/calls') return send(res, 200, state.calls);
  if (path === '/__test/last_code') return send(res, 200, { code: state.lastCode.get(query.get('email')) || null });
  if (path === '/__test/objects') {
    const list = [...state.objects].map(([key, o]) => ({ key, text: o.bytes.toString('utf8'), contentType: o.contentType }));
    return send(res, 200, list);
  }
  if (path === '/__test/fault') { state.faults.push(body); return send(res, 200, {}); }
  if (path === '/__test/hold') { state.holds.push(body); return send(res, 200, {}); }
  if (path === '/__test/held') return send(res, 200, { count: state.held.length });
  if (path === '/__test/release') {
    const held = state.held;
    state.held = [];
    held.forEach((answer) => answer());
    return send(res, 200, { released: held.length });
  }
  if (path === '/__test/oauth_authorize') return send(res, 200, grantAuthorization(body.url));
  if (path === '/__test/oauth') {
    for (const key of ['codeAfterPolls', 'expirationDate', 'rejectNext']) if (body && key in body) state.oauth[key] = body[key];
    return send(res, 200, { tokens: [...state.oauth.tokens.keys()], refresh: [...state.oauth.refresh.keys()] });
  }
  if (path === '/__test/tables') return send(res, 200, Object.fromEntries(state.tables));
  if (path === '/__test/user') {
    const user = state.users.get(query.get('email'));
    if (user && body) Object.assign(user.user_metadata, body);
    return send(res, user ? 200 : 404, user ? publicUser(user) : {});
  }
  return send(res, 404, {});
}

const server = http.createServer((req, res) => {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    const bodyBytes = Buffer.concat(chunks);
    const bodyText = bodyBytes.toString('utf8');
    const url = new URL(req.url, 'http://127.0.0.1');
    const rawPath = req.url.split('?')[0];
    const rawQuery = req.url.includes('?') ? req.url.slice(req.url.indexOf('?') + 1) : '';
    if (rawPath.startsWith('/__test/')) {
      return handleTest(req, res, rawPath, url.searchParams, bodyText ? JSON.parse(bodyText) : null);
    }
    state.requests.push({ method: req.method, path: rawPath, query: rawQuery, headers: req.headers, body: bodyText });
    const hold = state.holds.find((h) => h.count > 0 && h.method === req.method && rawPath.startsWith(h.path));
    if (hold) {
      hold.count -= 1;
      state.held.push(() => answer(req, res, rawPath, url, bodyBytes, bodyText));
      return;
    }
    answer(req, res, rawPath, url, bodyBytes, bodyText);
  });
});

function answer(req, res, rawPath, url, bodyBytes, bodyText) {
  const fault = state.faults.find((f) => rawPath === f.path && f.count > 0 && (!f.method || f.method === req.method));
  if (fault) {
    fault.count -= 1;
    return send(res, fault.status, fault.body);
  }
  if (rawPath.startsWith('/__broker/')) return handleBroker(req, res);
  // The browser reaches the social sign-in page without the key.
  if (req.headers['apikey'] !== ANON_KEY && rawPath !== '/auth/v1/authorize') return send(res, 401, { message: 'Invalid API key' });
  let json = null;
  const isJson = (req.headers['content-type'] || '').startsWith('application/json');
  try { json = isJson && bodyText ? JSON.parse(bodyText) : null; } catch { return send(res, 400, { message: 'Invalid JSON' }); }
  if (rawPath.startsWith('/auth/v1/')) return handleAuth(req, res, rawPath, url.searchParams, json || {});
  if (rawPath.startsWith('/storage/v1/object/')) return handleStorage(req, res, rawPath, bodyBytes);
  if (rawPath.startsWith('/functions/v1/')) return handleFunction(req, res, decodeURIComponent(rawPath.slice(14)), bodyText);
  if (rawPath.startsWith('/rest/v1/')) return handleRows(req, res, decodeURIComponent(rawPath.slice(9)), url.searchParams, json);
  return send(res, 404, { message: 'Not found' });
}
server.listen(0, '127.0.0.1', () => {
  process.stdout.write(JSON.stringify({ port: server.address().port }) + '\n');
});
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
