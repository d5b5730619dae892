// Runs the backend operations of the comparison test with @supabase/supabase-js against the
// stand-in: sign-up, password sign-in, storage upload and download, a server function call.
// Arguments: backend address, public key, new user's e-mail, object name, document text.
'use strict';
const { createClient } = require('@supabase/supabase-js');

async function main() {
  const [url, anonKey, newEmail, objectName, text] = process.argv.slice(2);
  const supabase = createClient(url, anonKey, {
    auth: { flowType: 'pkce', persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
  });
  const check = ({ error }, what) => { if (error) throw new Error(`${what}: ${error.message}`); };

  check(await supabase.auth.signUp({ email: newEmail, password: 'secret-1' }), 'sign-up');
  check(await supabase.auth.signInWithPassword({ email: 'trader@example.com', password: 'correct horse' }), 'sign-in');
  const { data: { session } } = await supabase.auth.getSession();
  check(await supabase.storage.from('user_account').upload(objectName, Buffer.from(text, 'utf8'),
    { contentType: 'application/json', upsert: true }), 'upload');
  const download = await supabase.storage.from('user_account').download(objectName);
  check(download, 'download');
  check(await supabase.functions.invoke('wp_syncuser', {
    body: { event: 'update' }, headers: { Authorization: `Bearer ${session.access_token}` },
  }), 'function');
  process.stdout.write(JSON.stringify({ downloaded: await download.data.text() }));
}

main().catch((e) => { process.stderr.write(String(e.stack || e)); process.exit(1); });
